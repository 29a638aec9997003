# The Windows COM deliverables: a separate project cross-compiled with mingw-w64
# (cmake/winproject), whose DLLs land in WIN_DIR; native tests that read the PE
# files; and tests that run the Windows test host under wine inside Xvfb.
include(ExternalProject)

# The repository root, whichever project includes this file.
get_filename_component(FOLIO_REPO ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(WIN_GEN_DIR ${CMAKE_BINARY_DIR}/win-gen)
set(WIN_CROSS_DIR ${CMAKE_BINARY_DIR}/win-cross)
set(WIN_LIBRARIES glyphset panelset okwide ok clockset buttonset)

# Native part of the resource libraries: the bitmap generator.
add_subdirectory(${FOLIO_REPO}/resources ${CMAKE_BINARY_DIR}/resources)

# One cross build per Windows architecture: x64 into WIN_DIR, x86 into WIN32_DIR.
# Hosts of controls are often 32-bit processes, which load only x86 DLLs.
set(WIN32_DIR ${CMAKE_BINARY_DIR}/win32)
foreach(arch x64 x86)
  if(arch STREQUAL x64)
    set(out_dir ${WIN_DIR})
    set(toolchain ${FOLIO_REPO}/cmake/mingw-w64-x86_64.cmake)
    set(target win_cross)
    set(cross_dir ${WIN_CROSS_DIR})
  else()
    set(out_dir ${WIN32_DIR})
    set(toolchain ${FOLIO_REPO}/cmake/mingw-w64-i686.cmake)
    set(target win_cross32)
    set(cross_dir ${WIN_CROSS_DIR}32)
  endif()
  set(win_outputs ${out_dir}/folioctl.ocx ${out_dir}/folio_host.exe)
  foreach(lib ${WIN_LIBRARIES})
    list(APPEND win_outputs ${out_dir}/${lib}.dll)
  endforeach()
  ExternalProject_Add(${target}
    SOURCE_DIR ${FOLIO_REPO}/cmake/winproject
    BINARY_DIR ${cross_dir}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${toolchain}
      -DCMAKE_BUILD_TYPE=Release
      -DREPO_DIR=${FOLIO_REPO}
      -DWIN_DIR=${out_dir}
      -DGEN_DIR=${WIN_GEN_DIR}
      -DWIN_ARCH=${arch}
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${win_outputs}
    DEPENDS win_art
    USES_TERMINAL_BUILD TRUE)
  # A changed toolchain or cross project file configures the cross build again.
  ExternalProject_Add_StepDependencies(${target} configure
    ${toolchain} ${FOLIO_REPO}/cmake/winproject/CMakeLists.txt)
endforeach()
# Both architectures build whenever the native tests that read them do.
add_dependencies(win_cross win_cross32)

add_subdirectory(${FOLIO_REPO}/resources/tests ${CMAKE_BINARY_DIR}/resources/tests)
add_subdirectory(${FOLIO_REPO}/folioctl/tests ${CMAKE_BINARY_DIR}/folioctl/tests)
