include(GenerateExportHeader)

# A shared library's export macro, <BASE>_EXPORT, in a header generated into the build's include
# folder at the given path (as the sources include it, e.g. platform/db/DbExport.h).
function(add_export_header target base header)
  generate_export_header(${target} BASE_NAME ${base}
                         EXPORT_FILE_NAME ${PROJECT_BINARY_DIR}/include/${header})
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/include)
endfunction()
