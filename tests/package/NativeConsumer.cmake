# The native package test's consumer (ConsumePackage.cmake), included after
# its project(): the shipped loader is for Windows, so natively its POSIX
# twin and the sample's few Windows calls (tests/support/posix) come first.
include_directories(BEFORE ${CMAKE_CURRENT_LIST_DIR}/../support/posix)
link_libraries(${CMAKE_DL_LIBS})
