// Functions that Debian's runtime library exports without declaring them in
// its public headers, and what the shim builds on them.
#pragma once

#include <stdint.h>

#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/tokentype.h>

extern "C"
{
    // The first GenericParam row owned by a TypeDef or MethodDef token; 0
    // when the definition has no generic parameters.
    uint32_t mono_metadata_get_generic_param_row(MonoImage* image, uint32_t token, uint32_t* owner);
    // Non-null for a generic method definition.
    void* mono_method_get_generic_container(MonoMethod* method);
    // Non-null for a method whose type arguments are filled in.
    void* mono_method_get_context(MonoMethod* method);
    // The collector (Boehm's, built into the runtime library): collections
    // are skipped while the disable count is above zero.
    void GC_disable(void);
    void GC_enable(void);
}

// Whether a TypeDef token names a generic type definition: one that owns
// generic parameters in the image's metadata. Types nested in a generic
// type carry the outer type's parameters too, without a backtick in their
// names.
inline bool IsGenericTypeDefinition(MonoImage* image, uint32_t token)
{
    if ((token & 0xff000000u) != MONO_TOKEN_TYPE_DEF || (token & 0x00ffffffu) == 0)
        return false;
    uint32_t owner = 0;
    return mono_metadata_get_generic_param_row(image, token, &owner) != 0;
}
