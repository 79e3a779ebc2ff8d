#pragma once

#include <QObject>

#include "ranking.h"
#include "ranking_help.h"

namespace kestrelo {

class MainScene;

// The ranking panels of a run, owned by the main scene.
class RankingPanels : public QObject {
    Q_OBJECT
public:
    explicit RankingPanels(QObject* parent = nullptr) : QObject(parent) {}

    Ranking ranking;
    ranking_Help ranking_help;

    // The panel on Current League with a sample list and the daily countdown running, without a
    // service (demonstrations and pictures).
    void demo();

    static RankingPanels* of(MainScene& scene);
};

// Makes the ranking panels, registers them with their back-key rules and shared moves, and takes
// the core's ranking call and the "rank_1", "rank_3" and "get_award" answers.
RankingPanels* install_ranking(MainScene& scene);

}  // namespace kestrelo
