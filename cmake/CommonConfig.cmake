# One interface target that every target links: language level, warnings and Qt strictness.
add_library(wirepenny_config INTERFACE)
target_compile_features(wirepenny_config INTERFACE cxx_std_20)
target_compile_options(wirepenny_config INTERFACE -Wall -Wextra)
target_compile_definitions(wirepenny_config INTERFACE
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_USE_QSTRINGBUILDER
  QT_STRICT_ITERATORS
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
set(CMAKE_CXX_EXTENSIONS OFF)

# Rebuilds of several build folders (tests, sanitizers) share compiled objects when ccache is there.
find_program(WIREPENNY_CCACHE ccache)
if(WIREPENNY_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${WIREPENNY_CCACHE}")
endif()

# A build for finding memory and undefined-behaviour faults (scripts/test --sanitize). Any report
# ends the program with a failure; the defaults compiled in below say so even when a binary is run
# by hand.
option(WIREPENNY_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(WIREPENNY_SANITIZE)
  set(WIREPENNY_SANITIZERS address,undefined,float-cast-overflow)
  add_compile_options(-fsanitize=${WIREPENNY_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${WIREPENNY_SANITIZERS} -fno-sanitize-recover=all)
  target_sources(wirepenny_config INTERFACE ${CMAKE_CURRENT_LIST_DIR}/sanitizer-defaults.cpp)
endif()

# The libFuzzer harnesses (scripts/fuzz): clang only. Everything is instrumented for coverage; the
# harness programs link the fuzzing engine.
option(WIREPENNY_FUZZ "Build the libFuzzer harnesses (needs clang)" OFF)
if(WIREPENNY_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
