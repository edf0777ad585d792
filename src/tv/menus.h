// Menus: items and submenus composed with '+', the menu bar and the pull-down boxes that run them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tv/view.h"

class TMenu;

// One entry of a menu: a command with an optional key shortcut and shortcut text (param), or a submenu.
// An item without a name is a separator line (see newLine).
class TMenuItem {
public:
    TMenuItem(std::string_view aName, uint16_t aCommand, uint16_t aKeyCode, uint16_t aHelpCtx = hcNoContext,
              std::string_view p = {}, TMenuItem* aNext = nullptr);
    // A submenu item; it owns aSubMenu.
    TMenuItem(std::string_view aName, uint16_t aKeyCode, TMenu& aSubMenu, uint16_t aHelpCtx = hcNoContext,
              TMenuItem* aNext = nullptr);
    virtual ~TMenuItem();
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    // Adds aNext (and what follows it) at the end of this item's chain.
    void append(TMenuItem* aNext);
    bool isSeparator() const { return name.empty(); }
    // The letter between '~' in upper case, or 0.
    char hotLetter() const;

    TMenuItem* next;
    std::string name;
    uint16_t command;
    bool disabled;
    uint16_t keyCode;
    uint16_t helpCtx;
    std::string param;
    TMenu* subMenu;
};

// A named submenu; items added with '+' go into the last submenu of a chain of submenus.
class TSubMenu : public TMenuItem {
public:
    TSubMenu(std::string_view aName, uint16_t aKeyCode, uint16_t aHelpCtx = hcNoContext);
};

TSubMenu& operator+(TSubMenu& s, TMenuItem& i);
TSubMenu& operator+(TSubMenu& s1, TSubMenu& s2);
TMenuItem& operator+(TMenuItem& i1, TMenuItem& i2);
// A separator line.
TMenuItem& newLine();

// A list of items and the one selected when the menu opens. Owns its items.
class TMenu {
public:
    TMenu() = default;
    explicit TMenu(TMenuItem& itemList) : items(&itemList), deflt(&itemList) {}
    TMenu(TMenuItem& itemList, TMenuItem& theDefault) : items(&itemList), deflt(&theDefault) {}
    ~TMenu();
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;

    TMenuItem* items = nullptr;
    TMenuItem* deflt = nullptr;
};

class TMenuView : public TView {
public:
    TMenuView(const TRect& bounds, TMenu* aMenu = nullptr, TMenuView* aParent = nullptr);

    // Runs the menu modally; returns the chosen command, or 0.
    uint16_t execute() override;
    void handleEvent(TEvent& event) override;
    TPalette& getPalette() const override;
    uint16_t getHelpCtx() override;
    // The item whose hot letter is ch, among this menu's items; null when none.
    TMenuItem* findItem(char ch) const;
    // The submenu item of this menu opened by keyCode (its own key, like Alt-F); null when none.
    TMenuItem* subMenuByKey(uint16_t keyCode) const;
    // The command item anywhere in the menu tree whose key is keyCode; null when none.
    TMenuItem* hotKey(uint16_t keyCode) const;
    virtual TRect getItemRect(TMenuItem* item) const = 0;
    // Opens a box for the submenu of current; the bar's boxes hang below it, a box's to its right.
    virtual class TMenuBox* newSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);

    TMenuView* parentMenu;
    TMenu* menu;
    TMenuItem* current = nullptr;
    // Set by a submenu box that ended by handing its last event back to this menu.
    bool passedBack = false;

protected:
    // Disabled flags follow the command set; true when any changed.
    static bool updateMenu(TMenu* m);
    TMenuItem* itemAt(TPoint local) const;
    void moveCurrent(bool forwards);
    bool isBar() const { return size.y == 1; }

private:
    // Opens the submenu of current; returns a command chosen there, or 0.
    uint16_t openSubMenu();
    bool mouseInParents(TPoint where) const;
    // Hands the event to the parent menu and ends this one.
    uint16_t passBack(TEvent& event);
    // Runs the menu from the event loop and turns its choice into a command event.
    void runFromEvent(TEvent& event, bool replay);
    void initCurrent();
};

class TMenuBar : public TMenuView {
public:
    TMenuBar(const TRect& bounds, TMenu* aMenu);
    TMenuBar(const TRect& bounds, TSubMenu& aMenu);
    ~TMenuBar() override;
    void draw() override;
    TRect getItemRect(TMenuItem* item) const override;
    // The column after the last item: what the bar needs to show every item.
    int itemsEnd() const;
};

class TMenuBox : public TMenuView {
public:
    // bounds gives the top-left corner; the box takes the size its items need, kept inside its owner.
    TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);
    void draw() override;
    TRect getItemRect(TMenuItem* item) const override;
};
