# The hardening that Debian's dpkg-buildflags gives with hardening=+all:
# stack protector and clash protection, fortified functions, format checks,
# a position-independent executable, read-only relocations bound at once.
# Not for the sanitizer and fuzzing builds, which bring their own.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)
if(GREETPAD_HARDENING AND NOT GREETPAD_INSTRUMENTED)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  check_cxx_compiler_flag(-fstack-clash-protection GREETPAD_HAS_CLASH_PROTECTION)
  if(GREETPAD_HAS_CLASH_PROTECTION)
    add_compile_options(-fstack-clash-protection)
  endif()
  check_cxx_compiler_flag(-fcf-protection GREETPAD_HAS_CF_PROTECTION)
  if(GREETPAD_HAS_CF_PROTECTION)
    add_compile_options(-fcf-protection)
  endif()
  # Fortified functions need the optimizer.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
