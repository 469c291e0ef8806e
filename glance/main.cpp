// SPDX-License-Identifier: MIT
// Glance: prompts for horse names and prints each horse's past performances.
#include "glance/glance_console.h"

int main(int argc, char** argv) { return turfbook::glance::RunGlance(argc, argv); }
