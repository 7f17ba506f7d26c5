# The site's build settings in UTF-8 become composed UTF-8 texts and counts
# in a generated header, core/site.h. A small tool does the conversion and
# the checks, by the rules greetpad.conf's values meet too; configure stops
# with its message when a setting cannot be used.
set(GREETPAD_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GREETPAD_GENERATED_DIR}/core)
set(site_tool ${PROJECT_BINARY_DIR}/site_text_tool/site_text)
try_compile(site_tool_built
  SOURCES ${PROJECT_SOURCE_DIR}/tools/site_text.cc ${PROJECT_SOURCE_DIR}/core/site_values.cc
          ${PROJECT_SOURCE_DIR}/platform/cp437.cc ${PROJECT_SOURCE_DIR}/platform/unicode.cc
  CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR};${UTF8PROC_INCLUDE_DIR}"
  COMPILE_DEFINITIONS -DUTF8PROC_STATIC
  LINK_LIBRARIES ${UTF8PROC_LIBRARY}
  CXX_STANDARD 20
  OUTPUT_VARIABLE site_tool_output
  COPY_FILE ${site_tool})
if(NOT site_tool_built)
  message(FATAL_ERROR "The tool that converts the site's texts did not build:\n${site_tool_output}")
endif()
set(built_settings)
foreach(key IN ITEMS BIBLE_SLOGAN_1 BIBLE_SLOGAN_2 NOTICE_SLOGAN_1 NOTICE_SLOGAN_2)
  if(NOT GREETPAD_${key} STREQUAL "")
    list(APPEND built_settings "${key}=${GREETPAD_${key}}")
  endif()
endforeach()
# Every GREETPAD_NAME_COUNT given (the tool names one that no program has).
get_cmake_property(variables VARIABLES)
list(FILTER variables INCLUDE REGEX "^GREETPAD_[A-Z0-9]+_COUNT$")
foreach(variable IN LISTS variables)
  string(REGEX REPLACE "^GREETPAD_" "" key "${variable}")
  if(NOT ${variable} STREQUAL "")
    list(APPEND built_settings "${key}=${${variable}}")
  endif()
endforeach()
execute_process(
  COMMAND ${site_tool} "${GREETPAD_COMPANY_NAME}" "${GREETPAD_NOTICE_TITLE}" "${GREETPAD_NOTICE_FILE}"
          ${GREETPAD_GENERATED_DIR}/site.h.new ${built_settings}
  RESULT_VARIABLE site_result OUTPUT_VARIABLE site_message OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT site_result EQUAL 0)
  message(FATAL_ERROR "${site_message}")
endif()
configure_file(${GREETPAD_GENERATED_DIR}/site.h.new ${GREETPAD_GENERATED_DIR}/core/site.h COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GREETPAD_NOTICE_FILE})
