#pragma once
// A read/write object of the tests that holds one integer, read and written as "value".
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "parameters/rw_objects.h"

#include <cstdint>
#include <string>

// The integer "value" and its reading, writing and copying; Self: the class that derives from
// it, which declares its own metaclass, file key and kind name.
template <class Self>
class TRWValueObject : public TMURRWObject {
public:
    using TMURRWObject::TMURRWObject;
    void ReadBody(TMUVScanner& scanner, TMUBSurvey*) override { ReadKeysToEnd(scanner); }
    bool ReadKey(TMUVScanner& scanner) override
    {
        return TMURRWObject::ReadKey(scanner) || scanner.ReadInteger("value", Value);
    }
    void WriteBody(std::string& out, int indent) const override
    {
        TMURRWObject::WriteBody(out, indent);
        WriteDefInteger(out, indent, "value", "", Value);
    }
    std::int32_t Value = 0;

protected:
    void CopyFrom(const TMURRWObject& source) override
    {
        TMURRWObject::CopyFrom(source);
        Value = static_cast<const Self&>(source).Value;
    }
};
