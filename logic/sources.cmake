# SPDX-License-Identifier: MIT
# The sources of program_logic: what Turfbook32 decides and computes without any
# widget (the start-up state, navigation and the history list, what showing a page does
# to them, GLASS's lines, the welcome page, the near-name
# tables, the combination table, the chart browser's rows, the card window's rows, History.Lst,
# the key table). The library
# links no Qt, so tests and the fuzz build use it alone.
# Set turfbook_root before including this file.
set(turfbook_program_logic_sources
  logic/angles.cpp
  logic/card_angles.cpp
  logic/card_rows.cpp
  logic/chart_calendar_rows.cpp
  logic/chart_card_rows.cpp
  logic/combo_list_file.cpp
  logic/combo_table.cpp
  logic/csv_text.cpp
  logic/glass_lines.cpp
  logic/history_file.cpp
  logic/history_list.cpp
  logic/horse_name_search.cpp
  logic/key_table.cpp
  logic/named_lists.cpp
  logic/navigation.cpp
  logic/page_navigation.cpp
  logic/near_names.cpp
  logic/startup.cpp
  logic/welcome_page.cpp
)
list(TRANSFORM turfbook_program_logic_sources PREPEND ${turfbook_root}/)
