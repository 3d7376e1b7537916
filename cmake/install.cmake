# The engine as a package that a host's CMake project finds with
# find_package(tavrendol) and links as tavrendol::kernel: the component
# libraries, each exported as tavrendol::<component> with the ones it builds
# on, their headers under include/tavrendol in the folder layout the sources
# include them by ("kernel/frame.hpp"), and the package's configuration and
# version files under lib/cmake/tavrendol. These are install rules only:
# nothing more is built, and `cmake --install <build folder> --prefix <folder>`
# copies what the build made.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TAVRENDOL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tavrendol)

# What a host's own sources must be compiled with to include the headers,
# given to the installed targets only (the build sets the same for every
# source itself): the language level, and the floating-point rule, since
# inline functions of the headers compiled into the host must compute what
# the libraries compute. The clang switch is the one the build gives clang
# for libstdc++ 12's <expected>.
target_compile_features(tavrendol_base PUBLIC cxx_std_23)
target_compile_options(tavrendol_base INTERFACE
  $<INSTALL_INTERFACE:-ffp-contract=off>
  "$<INSTALL_INTERFACE:$<$<COMPILE_LANG_AND_ID:CXX,Clang>:-U__cpp_concepts;-D__cpp_concepts=202002L>>")

install(TARGETS
    tavrendol_base tavrendol_geom tavrendol_doc tavrendol_paint tavrendol_text tavrendol_store
    tavrendol_router tavrendol_editor tavrendol_tools tavrendol_export tavrendol_kernel
  EXPORT tavrendolTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavrendol)
# BLAKE3 is compiled from Debian's sources into a static library that the
# base, the store and the export link: it goes with them, in a folder of its
# own so that it cannot be taken for a libblake3 installed from elsewhere.
install(TARGETS blake3
  EXPORT tavrendolTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/tavrendol)

install(EXPORT tavrendolTargets
  NAMESPACE tavrendol::
  DESTINATION ${TAVRENDOL_PACKAGE_DIR})
configure_package_config_file(cmake/tavrendolConfig.cmake.in ${PROJECT_BINARY_DIR}/tavrendolConfig.cmake
  INSTALL_DESTINATION ${TAVRENDOL_PACKAGE_DIR})
# Before 1.0 a minor version may change the interface: a host asking for 0.1
# takes any 0.1.x.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavrendolConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tavrendolConfig.cmake ${PROJECT_BINARY_DIR}/tavrendolConfigVersion.cmake
  DESTINATION ${TAVRENDOL_PACKAGE_DIR})
