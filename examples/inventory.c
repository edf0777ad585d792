/* inventory.c - adding, finding and selling items. */
#include <stdlib.h>
#include <string.h>

#include "inventory.h"

/* Sets up an empty list with no array. It must run before any other call, because grow, find and
   free all read these fields. */
void inventory_init(inventory_t *inv)
{
    inv->items = NULL;
    inv->count = 0;
    inv->capacity = 0;
}

void inventory_free(inventory_t *inv)
{
    free(inv->items);
    /* Resets the fields after freeing, so the list is empty and usable again. A second free is
       then free(NULL). */
    inventory_init(inv);
}

/* Doubles the array when it is full; keeps the old one on failure. */
static int grow(inventory_t *inv)
{
    size_t capacity;
    item_t *bigger;

    /* There is still room, so nothing is done. */
    if (inv->count < inv->capacity)
        return 1;
    /* The first growth gives INITIAL_CAPACITY, 8 slots; later ones give 16, 32 and so on. */
    capacity = inv->capacity ? inv->capacity * 2 : INITIAL_CAPACITY;
    /* While items is still NULL, realloc behaves as malloc. */
    bigger = realloc(inv->items, capacity * sizeof *bigger);
    if (bigger == NULL)
        return 0;
    inv->items = bigger;
    inv->capacity = capacity;
    return 1;
}

/* A linear search that returns the first match. It compares at most NAME_LENGTH characters. */
item_t *inventory_find(inventory_t *inv, const char *name)
{
    size_t i;

    for (i = 0; i < inv->count; i++)
        if (strncmp(inv->items[i].name, name, NAME_LENGTH) == 0)
            return &inv->items[i];
    return NULL;
}

enum stock_result inventory_add(inventory_t *inv, const char *name,
                                unsigned quantity, long price_cents)
{
    item_t *existing = inventory_find(inv, name);

    /* For a name already listed, the quantity is added and the price replaced; no second entry is
       made. */
    if (existing != NULL) {
        existing->quantity += quantity;
        existing->price_cents = price_cents;   /* the newest price wins */
        return STOCK_OK;
    }
    if (!grow(inv))
        return STOCK_NO_MEMORY;
    /* After a successful grow, count < capacity, so this slot exists. */
    existing = &inv->items[inv->count++];
    /* Copies at most 31 characters and then terminates. A 40-character name is stored as its first
       31 characters. */
    strncpy(existing->name, name, NAME_LENGTH - 1);
    existing->name[NAME_LENGTH - 1] = '\0';
    existing->quantity = quantity;
    existing->price_cents = price_cents;
    return STOCK_OK;
}

enum stock_result inventory_sell(inventory_t *inv, const char *name,
                                 unsigned quantity, long *earned_cents)
{
    item_t *sold = inventory_find(inv, name);

    if (sold == NULL)
        return STOCK_UNKNOWN_ITEM;
    /* The check comes before the subtraction, so the unsigned quantity cannot wrap. On failure
       neither the item nor the earnings change. */
    if (sold->quantity < quantity)
        return STOCK_NOT_ENOUGH;
    /* Earnings are added to the caller's running total rather than set. */
    sold->quantity -= quantity;
    *earned_cents += (long)quantity * sold->price_cents;
    return STOCK_OK;
}

long inventory_value(const inventory_t *inv)
{
    long total = 0;
    size_t i;

    /* Sums quantity × price for every item, with the product taken in long. */
    for (i = 0; i < inv->count; i++)
        total += (long)inv->items[i].quantity * inv->items[i].price_cents;
    return total;
}

const char *stock_result_text(enum stock_result result)
{
    switch (result) {
    case STOCK_OK:           return "ok";
    case STOCK_UNKNOWN_ITEM: return "no such item";
    case STOCK_NOT_ENOUGH:   return "not enough in stock";
    case STOCK_NO_MEMORY:    return "out of memory";
    }
    /* Reached only for a value outside the enum's four cases. */
    return "?";
}
