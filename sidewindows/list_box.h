// SPDX-License-Identifier: MIT
// What the list windows share: list boxes of fixed row height showing code page 437
// rows, the keys they act on, the copy text, and the message for a failed store read.
#pragma once

#include <QColor>
#include <QFont>
#include <QListWidget>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "logic/near_names.h"

class QKeyEvent;
class QMouseEvent;

namespace turfbook {

class StoreError;

// A list box named name (the control name) with rows of row_height pixels, no frame,
// no scroll bars unless scrollable.
QListWidget* MakeListBox(QWidget* parent, const QString& name, const QFont& font, int row_height,
                         const QColor& text, std::optional<QColor> background, bool scrollable);
// The same look for a list view that shows a model of its own.
void StyleListBox(QListView* list, const QString& name, const QFont& font, int row_height,
                  const QColor& text, std::optional<QColor> background, bool scrollable);

// The list box of a near-name window, which it fills: 15 rows of 37 pixels, bold
// yellow text on background, width pixels wide.
QListWidget* MakeNearNameBox(QWidget* window, const QString& name, const QColor& background,
                             int width);
// The shown rows of a near-name table, the window's selected row current.
void ShowNearRows(QListWidget* box, const std::vector<std::string>& cp437_rows,
                  const NearNameWindow& window);

// Puts the code page 437 rows into the list; items that are there already keep their
// place, so the selection stays where it was.
void SetListRows(QListWidget* list, const std::vector<std::string>& cp437_rows);

// No row current and none selected, and the list no longer makes its first row current
// when it gets the focus.
void ClearListSelection(QAbstractItemView* list);

// The list's rows, each followed by "\n".
QString ListText(const QListView* list);

// Up, Down, PgUp, PgDn, Home and End.
std::optional<NearKey> NavigationKey(const QKeyEvent* event);
bool IsEnterKey(const QKeyEvent* event);
bool IsEscKey(const QKeyEvent* event);

// The list row under a mouse press on the list's viewport, or -1.
int RowUnder(const QListWidget* list, const QMouseEvent* event);

// Shows the error of a store read, which names the file and what failed.
void ShowStoreError(QWidget* parent, const StoreError& error);

}  // namespace turfbook
