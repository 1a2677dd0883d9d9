# A room is one folder of the tree built as one library. Its ROOMS are the rooms
# below it that it links and may include; scripts/check_rooms.py reads the map
# written here and refuses any other include, so the build states the layering.
set_property(GLOBAL PROPERTY VELMORA_ROOM_MAP "")

# Records a room in the map without building anything (for rooms whose target is
# made by hand). DIRS are folders relative to the project root.
function(velmora_declare_room name)
  cmake_parse_arguments(ROOM "" "" "DIRS;ROOMS" ${ARGN})
  string(JOIN "," dirs ${ROOM_DIRS})
  string(JOIN "," rooms ${ROOM_ROOMS})
  set_property(GLOBAL APPEND PROPERTY VELMORA_ROOM_MAP "${name} ${dirs} ${rooms}")
endfunction()

# Builds velmora_<name> from the .cpp files under DIRS (less EXCLUDE, a regex) and
# links the libraries of ROOMS and the third-party LIBS. QT turns on moc.
function(velmora_room name)
  cmake_parse_arguments(ROOM "QT" "EXCLUDE" "DIRS;ROOMS;LIBS" ${ARGN})
  set(sources "")
  foreach(dir ${ROOM_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(ROOM_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ROOM_EXCLUDE}")
  endif()
  add_library(velmora_${name} STATIC ${sources})
  target_include_directories(velmora_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(room ${ROOM_ROOMS})
    target_link_libraries(velmora_${name} PUBLIC velmora_${room})
  endforeach()
  target_link_libraries(velmora_${name} PUBLIC ${ROOM_LIBS})
  if(ROOM_QT)
    set_target_properties(velmora_${name} PROPERTIES AUTOMOC ON)
  endif()
  velmora_warnings(velmora_${name})
  velmora_declare_room(${name} DIRS ${ROOM_DIRS} ROOMS ${ROOM_ROOMS})
endfunction()

# Writes the map (one line a room: name, folders, rooms it may include) and adds
# the test that checks every include against it.
function(velmora_write_room_map)
  get_property(lines GLOBAL PROPERTY VELMORA_ROOM_MAP)
  string(JOIN "\n" text ${lines})
  file(WRITE ${CMAKE_BINARY_DIR}/rooms.map "${text}\n")
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_FOUND AND NOT VELMORA_FUZZ)
    add_test(NAME room_includes COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check_rooms.py
                                        ${CMAKE_BINARY_DIR}/rooms.map ${PROJECT_SOURCE_DIR})
    set_tests_properties(room_includes PROPERTIES LABELS unit)
  endif()
endfunction()
