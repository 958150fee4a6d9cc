#pragma once
// The survey's global definitions: the press price list and the press-circulation data that a
// press survey keeps in files of its own, loaded when the survey opens and offered for saving
// when it closes. Their classes are found in the class registry by their file keys
// ("priceLists", "zkdp") unless a class was set here.
//
// A global file may be shared by several surveys (each definition names its survey): saving
// replaces only this survey's definition of the class and keeps every other definition of the
// file as it stands.
#include <string>

class TMUBSurvey;
class TMURRWObject;
class TMURRWObjectClass;

enum class TMURGlobalDefKind { Prices, CirculationData };

// The class of the global definition; null while none is known.
const TMURRWObjectClass* GetGlobalDefClass(TMURGlobalDefKind kind);
// Sets the class (null: look it up by its file key again); answers the one set before.
const TMURRWObjectClass* SetGlobalDefClass(TMURGlobalDefKind kind, const TMURRWObjectClass* cls);

// Reads the parameter definitions file, parsing only definitions of the target's class, and
// assigns the first object of that class to the target; false when there is none. A file
// that cannot be opened or read (signature, version) raises, and so does one without such an
// object whose definition of the class failed to read (with that definition's first error).
bool LoadGlobalDefinition(TMUBSurvey* survey, const std::string& fileName, TMURRWObject& target);

// Writes a copy of the object, named defName, into the parameter definitions file: an
// existing file is read first, the survey's first definition of the object's class replaced
// in place (appended when there is none) and every other definition written back as it was
// read. A file that cannot be read or written raises; nothing is written then.
void SaveGlobalDefinition(TMUBSurvey* survey, const std::string& fileName, const TMURRWObject& object,
                          const std::string& defName);
