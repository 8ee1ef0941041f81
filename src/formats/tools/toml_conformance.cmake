# The toml-test conformance run of the TOML parser (skips when the suite is absent).
add_executable(toml_conformance ${CMAKE_CURRENT_LIST_DIR}/toml_conformance.cpp)
target_link_libraries(toml_conformance PRIVATE vantrel_core)
target_compile_definitions(toml_conformance PRIVATE VANTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_test(NAME toml_conformance COMMAND toml_conformance)
set_tests_properties(toml_conformance PROPERTIES SKIP_RETURN_CODE 77)
