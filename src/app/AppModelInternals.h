#pragma once

// What the app model owns and hands no screen: the cloud sync it runs over the default projects
// file. A screen follows the sync through the model's SyncStatus and changes it through the
// model's calls; the checks of the model's own wiring of it look here. No file under src/ui may
// include this header (corvane_ui_forbidden_headers in cmake/CheckIncludes.cmake).

#include "AppModel.h"

namespace corvane {

class AppModelInternals {
public:
    // None unless the model's store is on the default projects file.
    static CloudSync *sync(const AppModel &model) { return model.m_sync.get(); }
    // The database that sync goes through; none without the sync.
    static std::shared_ptr<CloudDatabase> cloudDatabase(const AppModel &model) { return model.m_cloudDatabase; }
};

} // namespace corvane
