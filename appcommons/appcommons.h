// Lettora's own identity, reached through MyApp().
#pragma once

#include "appcommons/appcommonsbase.h"

class TMyApplication : public TMyApplicationBase {
public:
    explicit TMyApplication(const VersionResource* resource = &ProgramVersionResource(),
                            std::string directory = {});
};

// The one instance, created on the first call and kept until the process ends.
TMyApplication* MyApp();
