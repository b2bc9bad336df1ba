// Two observers of one run: each call told to the first, then to the second.
#pragma once

#include "run/run_observer.h"

namespace zelvor {

class ObserverPair : public RunObserverWrapper {
  public:
    ObserverPair(RunObserver& first, RunObserver& second)
        : RunObserverWrapper(second), first_(first) {}

  protected:
    void PassOn(ObserverCall call) override {
        call(first_);
        RunObserverWrapper::PassOn(call);
    }

  private:
    RunObserver& first_;
};

}  // namespace zelvor
