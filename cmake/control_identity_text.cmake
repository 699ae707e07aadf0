# Writes the GUIDs that widl's header for the control defines as text, one "NAME {GUID}" line
# each in the form the registry shows (CLSID_QuorvaneOfflineCache {D185F10B-...}), so that
# scripts read the control's identity from the build instead of restating it.
#   cmake -DHEADER=QuorvaneOfflineCache_h.h -DOUTPUT=control_identity.txt -P control_identity_text.cmake
file(STRINGS ${HEADER} definitions REGEX "^DEFINE_GUID\\(")
set(text "")
foreach(definition IN LISTS definitions)
  string(REGEX REPLACE "[ );]" "" fields "${definition}")
  string(REPLACE "DEFINE_GUID(" "" fields "${fields}")
  string(REPLACE "0x" "" fields "${fields}")
  string(TOUPPER "${fields}" fields)
  string(REPLACE "," ";" fields "${fields}")
  list(SUBLIST fields 1 11 parts)
  list(LENGTH parts count)
  if(NOT count EQUAL 11)
    message(FATAL_ERROR "Unexpected GUID definition in ${HEADER}: ${definition}")
  endif()
  list(GET parts 0 data1)
  list(GET parts 1 data2)
  list(GET parts 2 data3)
  list(SUBLIST parts 3 2 data4)
  list(SUBLIST parts 5 6 node)
  string(REPLACE ";" "" data4 "${data4}")
  string(REPLACE ";" "" node "${node}")
  # The name keeps its case; only the hex digits are upper case, as the registry writes them.
  string(REGEX MATCH "DEFINE_GUID\\(([A-Za-z0-9_]+)" ignored "${definition}")
  string(APPEND text "${CMAKE_MATCH_1} {${data1}-${data2}-${data3}-${data4}-${node}}\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
