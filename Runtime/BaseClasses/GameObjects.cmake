# Game objects, components and the repair of their component lists.
kavex_sources(
  ${CMAKE_CURRENT_LIST_DIR}/Component.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameObjectActivation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameObjectSerialization.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameObjectTransformRepair.cpp)
kavex_sources(
  ${CMAKE_CURRENT_LIST_DIR}/GameObjectActivationTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameObjectTestClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameObjectSerializationTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameObjectTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameObjectTransformRepairTests.cpp)
