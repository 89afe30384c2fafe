#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/EditorExtension.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(EditorExtension, 18, kTypeIsAbstract);
