#pragma once
// Copying and moving an analysis to another place in its report or into another report.
//
// The analysis is copied through its block: the block written from the source is read back
// under the target report's root and the new analysis inserted before the chosen analysis
// (or at the end). A move into another report deletes the source afterwards, unless reading
// the copy produced an error: then the source stays (the move became a copy) and the caller
// shows the messages. A move within one report moves the analysis itself.
#include <string>

class TMURRep;
class TMURRepElemAnalysis;
class TQORMsgList;

enum class TMURCopyMoveOutcome {
    Nothing,    // a move onto itself, or to the place it holds already
    Copied,     // a new analysis was inserted; the source stays
    Moved,      // a new analysis was inserted into the target and the source deleted
    MovedWithin,// the analysis itself moved within its report
    SourceKept  // a move whose copy read with errors: the copy was inserted, the source kept
};

// Carries out the copy or move. before: the analysis in the target report before which the
// analysis goes, none for the end. storedCopy: the source's block (MURStoreAnalysisCopy),
// written before the user chose. The messages of reading the copy collect in the list;
// inserted, when given, receives the new analysis (none when nothing was inserted).
TMURCopyMoveOutcome MURCopyMoveAnalysis(TMURRepElemAnalysis& source, const std::string& storedCopy,
                                        TMURRep& target, TMURRepElemAnalysis* before, bool copy,
                                        TQORMsgList& messages, TMURRepElemAnalysis** inserted = nullptr);

// The block of the analysis with its tables and charts, as the copy is read from.
std::string MURStoreAnalysisCopy(const TMURRepElemAnalysis& source);

// Moves the analysis within its report so that it stands directly in front of before (at the
// end when before is none), by exchanges with its neighbours. Whether it moved.
bool MURMoveAnalysis(TMURRepElemAnalysis& analysis, TMURRepElemAnalysis* before);
