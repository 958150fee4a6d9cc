#pragma once
// Regions (where a title is sold or a station can be heard) and groups of press titles
// (publishers, segments), with their lists, their definition blocks and their look-ups.
#include "datakit/data_objects.h"
#include "framework/objects.h"

#include <memory>
#include <string>

class TMUVScanner;

class TMUZRegion : public TMUZSimpleDataObject {
public:
    using TMUZSimpleDataObject::TMUZSimpleDataObject;
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // Reads the body of a "region" block; the scanner stands after "def region".
    void Read(TMUVScanner& scanner);
};

// The regions of a medium (owning) or of a title or station (references only).
class TMUZRegionList : public TQORTypedList<TMUZRegion> {
public:
    explicit TMUZRegionList(TMUBSurveyBase* survey, bool ownsObjects = true);
    std::unique_ptr<TQORObject> CreateCopy() const override;

    TMUBSurveyBase* Survey() const { return Survey_; }
    // The region at the index; EQORException when there is no region there.
    TMUZRegion* GetItem(int index) const;
    // The first region whose identifier equals the text exactly; null when none.
    TMUZRegion* FindByID(const std::string& id) const;
    // Reads the body of a "regions" block; the scanner stands after "def regions".
    void Read(TMUVScanner& scanner, const TQORTextPos& pos);

private:
    TMUBSurveyBase* Survey_;
};

class TMUZGroup : public TMUZSimpleDataObject {
public:
    using TMUZSimpleDataObject::TMUZSimpleDataObject;
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // Reads the body of a "group" block; the scanner stands after "def group".
    void Read(TMUVScanner& scanner);
};

// A named list of groups: owning in the press, references only in a title.
class TMUZGroupList : public TQORTypedList<TMUZGroup> {
public:
    explicit TMUZGroupList(TMUBSurveyBase* survey, bool ownsObjects = true);
    std::unique_ptr<TQORObject> CreateCopy() const override;

    TMUBSurveyBase* Survey() const { return Survey_; }
    TMUZGroup* GetItem(int index) const;
    TMUZGroup* FindByID(const std::string& id) const;
    // The list's name in the survey's language (the raw text without a survey).
    std::string GetName() const;
    // Sorts the groups by their translated names, ignoring case.
    void Sort();
    // Reads the body of a "groups" block; the scanner stands after "def groups".
    void Read(TMUVScanner& scanner, const TQORTextPos& pos);

    std::string Name; // bilingual

private:
    TMUBSurveyBase* Survey_;
};

// The group lists of a medium, in definition order; owns them.
class TMUZGroupListList : public TQORTypedList<TMUZGroupList> {
public:
    TMUZGroupListList() : TQORTypedList<TMUZGroupList>(true) {}
    TMUZGroupList* GetItem(int index) const;
    // The first group with the identifier in the first list, in list order, that holds one.
    TMUZGroup* FindGroup(const std::string& id) const { return FindGroupIn(*this, id); }
    // The same over any object list of group lists (items of other kinds are passed over).
    static TMUZGroup* FindGroupIn(const TQORObjectList& lists, const std::string& id);
};
