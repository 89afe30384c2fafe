// KavexEngine.Behaviour's internal calls: the enabled state. Main thread
// only.

#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/GameCode/Behaviour.h"

unsigned char Behaviour_Get_Custom_PropEnabled(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_enabled");
    return Bindings::GetSelfOrRaise<Behaviour>(self).GetEnabled() ? 1 : 0;
}

void Behaviour_Set_Custom_PropEnabled(ScriptingObjectPtr self, unsigned char value)
{
    ThreadAndSerializationSafeCheck("set_enabled");
    Bindings::GetSelfOrRaise<Behaviour>(self).SetEnabled(Bindings::FromScriptBool(value));
}

// True only while the behaviour is enabled on an active game object and
// registered with its manager.
unsigned char Behaviour_Get_Custom_PropIsActiveAndEnabled(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_isActiveAndEnabled");
    return Bindings::GetSelfOrRaise<Behaviour>(self).IsAddedToManager() ? 1 : 0;
}

void ExportBehaviourBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Behaviour::get_enabled", &Behaviour_Get_Custom_PropEnabled);
    RegisterScriptingInternalCall("KavexEngine.Behaviour::set_enabled", &Behaviour_Set_Custom_PropEnabled);
    RegisterScriptingInternalCall("KavexEngine.Behaviour::get_isActiveAndEnabled",
                                  &Behaviour_Get_Custom_PropIsActiveAndEnabled);
}
