target_sources(KavexBaseClasses PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GameManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ManagerContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegisterAllClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TagManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Serialize/PreloadData.cpp)
target_sources(KavexBaseClassesTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ClassRegistrationTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ManagerContextTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TagManagerTests.cpp)
