// The root of the objects that the common container holds and may free.
#pragma once

class TObject {
public:
    virtual ~TObject() = default;
};
