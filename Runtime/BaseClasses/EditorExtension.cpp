#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/EditorExtension.h"

KAVEX_IMPLEMENT_CORE_CLASS(EditorExtension, 18, kTypeIsAbstract);
