# Sets table_width, table_players, table_rows, table_heading, table_lines,
# table_bytes and table_windows_bytes from the table's geometry, in
# geometry beside this file, for the build and the scripts that CMake
# runs.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/geometry geometry REGEX "^table_[a-z_]+=")
foreach(line IN LISTS geometry)
    string(REGEX MATCH "^(table_[a-z_]+)='?([^']*)'?$" matched "${line}")
    set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
