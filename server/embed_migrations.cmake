# Writes OUT, a C++ source holding the migrations of DIR (NNNN_name.sql) in version order, so
# that the service carries its schema with it.
file(GLOB files "${DIR}/*.sql")
list(SORT files)
set(rows "")
foreach(file ${files})
  get_filename_component(name "${file}" NAME_WE)
  string(REGEX MATCH "^[0-9]+" digits "${name}")
  if(digits STREQUAL "")
    message(FATAL_ERROR "migration ${file} does not start with its version number")
  endif()
  string(REGEX REPLACE "^0+([0-9])" "\\1" version "${digits}")
  file(READ "${file}" text)
  string(APPEND rows "        {${version}, \"${name}\", R\"migration(${text})migration\"},\n")
endforeach()
file(WRITE "${OUT}.new"
  "// Made by server/embed_migrations.cmake from server/migrations; not edited by hand.\n"
  "#include \"server/store.hpp\"\n\n"
  "namespace scores {\n\n"
  "const std::vector<Migration>& migrations() {\n"
  "    static const std::vector<Migration> list = {\n${rows}    };\n"
  "    return list;\n}\n\n}  // namespace scores\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
