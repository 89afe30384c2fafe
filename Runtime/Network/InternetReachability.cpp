#include "Runtime/Network/InternetReachability.h"

InternetReachability GetInternetReachability()
{
    return kReachableViaLocalAreaNetwork;
}
