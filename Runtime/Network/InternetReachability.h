#pragma once

// How the player reaches the internet, as scripts see it
// (Application.internetReachability).
enum InternetReachability
{
    kNotReachable = 0,
    kReachableViaCarrierDataNetwork = 1,
    kReachableViaLocalAreaNetwork = 2
};

// A desktop player is taken to be on a local-area network: always
// kReachableViaLocalAreaNetwork. Any thread.
InternetReachability GetInternetReachability();
