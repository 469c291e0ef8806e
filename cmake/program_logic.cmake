# SPDX-License-Identifier: MIT
# The sources of program_logic: what Turfbook32 decides and computes without any
# widget (the start-up state, navigation, GLASS's lines, the welcome page, the near-name tables, the
# combination table, the chart browser's rows, History.Lst). The files stay beside
# their windows; the library links no Qt, so tests and the fuzz build use it alone.
# Set turfbook_root before including this file.
set(turfbook_program_logic_sources
  mainwindow/glass_lines.cpp
  mainwindow/navigation.cpp
  mainwindow/startup.cpp
  mainwindow/welcome_page.cpp
  sidewindows/chart_calendar_rows.cpp
  sidewindows/chart_card_rows.cpp
  sidewindows/combo_list_file.cpp
  sidewindows/combo_table.cpp
  sidewindows/history_file.cpp
  sidewindows/named_lists.cpp
  sidewindows/horse_name_search.cpp
  sidewindows/near_names.cpp
)
list(TRANSFORM turfbook_program_logic_sources PREPEND ${turfbook_root}/)
