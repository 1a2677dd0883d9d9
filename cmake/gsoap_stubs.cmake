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

# The stubs of a service in their own C++ namespace, so that several services
# (and a client and a server of the same one) live in one program.
# velmora_gsoap_namespaced_stubs(<target> <header> <namespace> CLIENT|SERVER)
function(velmora_gsoap_namespaced_stubs target header ns side)
  if(side STREQUAL "SERVER")
    set(flag -S)
    set(part Server)
  else()
    set(flag -C)
    set(part Client)
  endif()
  set(out ${CMAKE_BINARY_DIR}/gsoap/${ns}-${part})
  file(MAKE_DIRECTORY ${out})
  set(generated ${out}/${ns}C.cpp ${out}/${ns}${part}.cpp ${out}/${ns}H.h ${out}/${ns}Stub.h)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND soapcpp2 ${flag} -L -x -w -1 -q${ns} -I/usr/share/gsoap/import -d ${out} ${header}
    DEPENDS ${header}
    COMMENT "gSOAP ${part} stubs for ${ns}")
  target_sources(${target} PRIVATE ${out}/${ns}C.cpp ${out}/${ns}${part}.cpp)
  target_include_directories(${target} SYSTEM PRIVATE ${out})
  set_source_files_properties(${out}/${ns}C.cpp ${out}/${ns}${part}.cpp PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
