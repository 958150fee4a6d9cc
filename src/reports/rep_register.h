#pragma once
// Start-up registration of the reports library: the wizard class of every wizard kind that
// has one, and the factory that builds a survey's wizard list from them.
void RegisterReports();
