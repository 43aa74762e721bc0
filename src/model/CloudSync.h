#pragma once

// Mirrors the store's projects into the user's private cloud database and
// brings back what the user's other machines wrote.

#include "Project.h"

namespace corvane {

class CloudSync {
public:
    // One project of the store's copy and the cloud's copy of it: the settings
    // of the copy edited last, the runs of both.
    static Project merge(const Project &local, const Project &remote);
    // How many of the run's answers have been read (carry a sentiment or a
    // list of named brands, an empty list included).
    static int readCount(const Run &run);
};

} // namespace corvane
