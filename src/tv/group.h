// TGroup: a view made of subviews, which routes events to them, draws them and runs modal loops.
#pragma once

#include "tv/view.h"

class TGroup : public TView {
public:
    enum selectMode { normalSelect, enterSelect, leaveSelect };
    enum phaseType { phFocused, phPreProcess, phPostProcess };

    explicit TGroup(const TRect& bounds);
    // Destroys the subviews.
    ~TGroup() override;
    void shutDown() override;

    // Inserts p in front of all subviews. An ofCentered view is centred first.
    void insert(TView* p);
    // Inserts p just in front of target; behind all subviews when target is null.
    void insertBefore(TView* p, TView* target);
    // Takes p out without destroying it.
    void remove(TView* p);
    // The front-most subview, or null.
    TView* first() const { return last ? last->next : nullptr; }
    // Number of subviews, and the subview at a position counted from the front.
    int subViewCount() const;
    TView* at(int index) const;
    int indexOf(const TView* p) const;

    // Calls f on each subview from front to back; f may not remove the others.
    template <class F> void forEach(F f) {
        if (!last) return;
        TView* p = first();
        for (;;) {
            TView* following = p->next;
            bool atEnd = p == last;
            f(p);
            if (atEnd || !last) return;
            p = following;
        }
    }
    // The front-most subview for which test holds, or null.
    template <class F> TView* firstThat(F test) const {
        if (!last) return nullptr;
        TView* p = first();
        for (;;) {
            if (test(p)) return p;
            if (p == last) return nullptr;
            p = p->next;
        }
    }
    TView* firstMatch(uint16_t aState, uint16_t aOptions) const;

    void draw() override;
    void redraw();
    // Defers drawing until the matching unlock, which draws the group once if anything asked to draw.
    void lock();
    void unlock();

    void handleEvent(TEvent& event) override;
    // Runs p modally: events go to p until it calls endModal; returns the command it ended with.
    uint16_t execView(TView* p);
    uint16_t execute() override;
    void endModal(uint16_t command) override;
    // An event that nobody took; passed up to the owner.
    virtual void eventError(TEvent& event);
    bool valid(uint16_t command) override;
    void setState(uint16_t aState, bool enable) override;
    void changeBounds(const TRect& bounds) override;
    uint16_t getHelpCtx() override;
    size_t dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;

    // Moves the focus to the next (forwards) or previous selectable view; false when the current view
    // refused to let it go.
    bool focusNext(bool forwards);
    void selectNext(bool forwards);
    void setCurrent(TView* p, selectMode mode);
    // Makes the front-most visible selectable view current.
    void resetCurrent();

    TView* current = nullptr;
    TView* last = nullptr; // the back-most subview; its next is the front-most
    phaseType phase = phFocused;
    uint16_t endState = 0;
    int lockFlag = 0;
    bool drawPending = false;

protected:
    friend class TView;
    void link(TView* p, TView* target);
    void unlink(TView* p);
    TView* findNext(bool forwards) const;
    // Destroys every subview without drawing.
    void destroySubViews();

private:
    void focusView(TView* p, bool enable);
    void doHandleEvent(TView* p, TEvent& event);
};
