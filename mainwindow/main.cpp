// SPDX-License-Identifier: MIT
// Turfbook32: the horse pages, race charts and side windows of the racing database.
#include "mainwindow/program.h"

int main(int argc, char** argv) { return turfbook::RunTurfbook(argc, argv); }
