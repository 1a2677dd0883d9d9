# Generates the gSOAP client stubs of one service header into the build tree.
# velmora_gsoap_stubs(<target> <header> <prefix>) adds the generated sources
# and include folder to <target>.
function(velmora_gsoap_stubs target header prefix)
  set(out ${CMAKE_BINARY_DIR}/gsoap/${prefix})
  file(MAKE_DIRECTORY ${out})
  set(generated ${out}/${prefix}C.cpp ${out}/${prefix}Client.cpp ${out}/${prefix}H.h ${out}/${prefix}Stub.h)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND soapcpp2 -C -L -x -w -1 -I/usr/share/gsoap/import -d ${out} -p ${prefix} ${header}
    DEPENDS ${header}
    COMMENT "gSOAP stubs for ${prefix}")
  target_sources(${target} PRIVATE ${out}/${prefix}C.cpp ${out}/${prefix}Client.cpp)
  target_include_directories(${target} SYSTEM PRIVATE ${out})
  # Generated code is not ours to keep warning-free.
  set_source_files_properties(${out}/${prefix}C.cpp ${out}/${prefix}Client.cpp PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
