# Warnings and sanitizers for the project's own targets. Call quorath_target_defaults(<target>)
# on every target we build from our own sources; third-party headers come in as SYSTEM.
# Warnings stop the build only where asked (the project's presets and CI): a packager's compiler
# may warn where ours does not.
option(QUORATH_WERROR "Treat compiler warnings as errors" OFF)
add_library(quorath_defaults INTERFACE)
target_compile_options(quorath_defaults INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion $<$<BOOL:${QUORATH_WERROR}>:-Werror>)
# g++ 12 at -O3 reports every `"text" + std::string&&` as an overlapping memcpy inside libstdc++
# (GCC bug 105329, fixed in g++ 13); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(quorath_defaults INTERFACE -Wno-restrict)
endif()

if(QUORATH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(quorath_target_defaults target)
  target_link_libraries(${target} PRIVATE quorath_defaults)
endfunction()

# Adds every immediate sub-folder that has a CMakeLists.txt, in name order. Each unit of the
# tree defines its own targets; target names, not folder order, carry the dependencies.
function(quorath_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
