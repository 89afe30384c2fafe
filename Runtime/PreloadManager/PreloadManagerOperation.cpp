#include "Runtime/PreloadManager/PreloadManagerOperation.h"

const core::string& PreloadManagerOperation::GetDebugName()
{
    static const core::string empty;
    return empty;
}
