# Messages: identifiers, the engine's message list, the handler and dispatch.
kavex_sources(
  ${CMAKE_CURRENT_LIST_DIR}/MessageHandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageIdentifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageIdentifiers.cpp)
kavex_sources(
  ${CMAKE_CURRENT_LIST_DIR}/MessageHandlerTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageIdentifierTests.cpp)
