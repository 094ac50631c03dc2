# The change log's entries, newest first: each version's heading is
# "<h2>VERSION (YYYY-MM-DD)</h2>". Sets WIREPENNY_RELEASE_VERSIONS and WIREPENNY_RELEASE_DATES
# (matching lists) in the caller's scope; editing the change log reconfigures.
function(wirepenny_read_changelog file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  file(READ "${file}" text)
  string(REGEX MATCHALL
    "<h2>[ \t\r\n]*[0-9][0-9.]*[^<(]*\\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\\)"
    entries "${text}")
  if(NOT entries)
    message(FATAL_ERROR "${file}: no entry \"<h2>VERSION (YYYY-MM-DD)\"")
  endif()
  set(versions)
  set(dates)
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "([0-9][0-9.]*[0-9])[^(]*\\(([0-9-]+)\\)" _ "${entry}")
    list(APPEND versions "${CMAKE_MATCH_1}")
    list(APPEND dates "${CMAKE_MATCH_2}")
  endforeach()
  set(WIREPENNY_RELEASE_VERSIONS "${versions}" PARENT_SCOPE)
  set(WIREPENNY_RELEASE_DATES "${dates}" PARENT_SCOPE)
endfunction()
