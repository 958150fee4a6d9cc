/*
 * Takes the media container down in a fixed order and gives media modules and media objects their
 * polymorphic copies, each created for the same survey and then filled from the source object.
 */
#include "datakit/media_base.h"

// ---------------------------------------------------------------------------------------
// TMUZMedia

TMUZMedia::TMUZMedia(TMUBSurveyBase* survey)
    : Survey_(survey), GroupLists_(std::make_unique<TQORObjectList>(true))
{
}

TMUZMedia::~TMUZMedia()
{
    // The root module goes first: its objects may refer to the regions and groups.
    RootModule_.reset();
    Regions_.reset();
    IndList_.reset();
    GroupLists_.reset();
}

// ---------------------------------------------------------------------------------------
// TMUZMediaModule

std::unique_ptr<TQORObject> TMUZMediaModule::CreateCopy() const
{
    // The null parent leaves the copy outside any tree; the caller owns it and has to attach it
    // where it belongs.
    auto copy = std::make_unique<TMUZMediaModule>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

// ---------------------------------------------------------------------------------------
// TMUZMediaObject

TMUZMediaObject::~TMUZMediaObject() = default;

std::unique_ptr<TQORObject> TMUZMediaObject::CreateCopy() const
{
    auto copy = std::make_unique<TMUZMediaObject>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}
