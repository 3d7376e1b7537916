# BLAKE3 from the official C sources that Debian ships with librust-blake3-dev.
# They are found at configure time and compiled here; nothing is copied into
# the tree.
file(GLOB blake3_candidates LIST_DIRECTORIES true /usr/share/cargo/registry/blake3-*/c)
if(NOT blake3_candidates)
  message(FATAL_ERROR "BLAKE3 C sources not found under /usr/share/cargo/registry "
                      "(install librust-blake3-dev; scripts/setup.sh does)")
endif()
list(SORT blake3_candidates COMPARE NATURAL ORDER DESCENDING)
list(GET blake3_candidates 0 BLAKE3_C_DIR)
if(NOT EXISTS "${BLAKE3_C_DIR}/blake3.h")
  message(FATAL_ERROR "BLAKE3 C sources not found: ${BLAKE3_C_DIR} has no blake3.h "
                      "(reinstall librust-blake3-dev)")
endif()
message(STATUS "BLAKE3 sources: ${BLAKE3_C_DIR}")

add_library(blake3 STATIC
  ${BLAKE3_C_DIR}/blake3.c
  ${BLAKE3_C_DIR}/blake3_dispatch.c
  ${BLAKE3_C_DIR}/blake3_portable.c
  ${BLAKE3_C_DIR}/blake3_sse2_x86-64_unix.S
  ${BLAKE3_C_DIR}/blake3_sse41_x86-64_unix.S
  ${BLAKE3_C_DIR}/blake3_avx2_x86-64_unix.S
  ${BLAKE3_C_DIR}/blake3_avx512_x86-64_unix.S)
# No header of ours includes the C header, so an installed tree needs neither
# it nor the folder it was found in.
target_include_directories(blake3 SYSTEM PUBLIC $<BUILD_INTERFACE:${BLAKE3_C_DIR}>)
set_target_properties(blake3 PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The library is third-party C: keep our warning flags off it.
target_compile_options(blake3 PRIVATE -w)
