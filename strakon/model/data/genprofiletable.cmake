# Writes the built-in steel profile table from steel-profiles.tsv:
#   cmake -P strakon/model/data/genprofiletable.cmake
# (run from anywhere; it writes strakon/model/steelprofiletable.cpp).
set(dir ${CMAKE_CURRENT_LIST_DIR})
file(STRINGS ${dir}/steel-profiles.tsv lines)
list(POP_FRONT lines header)
if(NOT header STREQUAL "name\twidthY\twidthZ\tA\tIy\tIz\tJ\tcy\tcz\tAty\tAtz")
  message(FATAL_ERROR "unexpected header: ${header}")
endif()

set(rows "")
set(count 0)
foreach(line IN LISTS lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields n)
  if(NOT n EQUAL 11)
    message(FATAL_ERROR "row without 11 fields: ${line}")
  endif()
  list(POP_FRONT fields name)
  list(JOIN fields ", " values)
  string(APPEND rows "    {\"${name}\", ${values}},\n")
  math(EXPR count "${count} + 1")
endforeach()

file(WRITE ${dir}/../steelprofiletable.cpp
"// Generated from data/steel-profiles.tsv by data/genprofiletable.cmake; do not edit.
#include \"strakon/model/steelprofiletable.h\"

namespace strakon {

static_assert(NumSteelProfiles == ${count});

const SteelProfileRow SteelProfiles[NumSteelProfiles] = {
${rows}};

}  // namespace strakon
")
