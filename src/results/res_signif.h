#pragma once
// The decisions of the significance tests of table cells: the count test of a cell against
// its row and column bases, and the comparison of two mean cells. Each answers the mark:
// +1 significantly higher, -1 significantly lower, 0 no mark (also when no test can be made).

// The sizes of a cell for the count test: the layer base (Total), the row and column bases
// (R, C) and the cell (X), all counted or all weighted.
struct TMURSigSizes {
    double Total = 0;
    double R = 0;
    double C = 0;
    double X = 0;
};

// Weighted sizes taken as case counts would make every cell significant once the weights sum
// to a population: they are scaled to the layer's case count (caseCount / weightSum), which
// leaves them alone when the weights average 1. Unchanged when either figure is not positive.
TMURSigSizes ScaleSigSizesToCases(const TMURSigSizes& sizes, double caseCount, double weightSum);

// The count test at level alpha: no test when Total, C or R is at most 1e-6 or C or R reaches
// Total (within 1e-6); otherwise z = (X - E) / sqrt(E (1 - R/Total) (1 - C/Total)) with
// E = R C / Total against the two-sided normal bounds of confidence 1 - alpha.
int CountTestMark(const TMURSigSizes& sizes, double alpha);

// The two-sample t-test of a mean cell (mean, variance, unweighted size) against its
// reference: marked when the two-sided p value is below alpha, +1 when the cell's mean is at
// least the reference's.
int MeansTestMark(double alpha, double mean, double variance, double n, double refMean,
                  double refVariance, double refN);

class TQORObject;

// How a cell finds the reference cell of the means test in its table. With both steps 0 it
// answers the object at (col, row); otherwise it steps from (col, row) by (stepCols, stepRows)
// to the nearest result cell comparable with the cell there and answers it with its position,
// or null when the line ends or another block begins first. The table fills it.
class IMURNeighbourSearch {
public:
    virtual ~IMURNeighbourSearch() = default;
    virtual TQORObject* FindNeighbourResult(int col, int row, int stepCols, int stepRows,
                                            int& outCol, int& outRow) = 0;
};
