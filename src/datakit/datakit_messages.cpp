/*
 * Both overloads just pack their identifiers for CreateFmt, so the number and order must match the
 * "%s" places of the class's text.
 */
#include "datakit/datakit_messages.h"

std::unique_ptr<TQORMsg> CreateRepOutInfo(const TQORMsgClass& msgClass, const TQORTextPos& pos,
                                          const std::string& id)
{
    return msgClass.CreateFmt(pos, {id});
}

std::unique_ptr<TQORMsg> CreateRepOutInfo(const TQORMsgClass& msgClass, const TQORTextPos& pos,
                                          const std::string& id1, const std::string& id2)
{
    return msgClass.CreateFmt(pos, {id1, id2});
}
