/* inventory.h - a small stock list kept in a growable array.
 *
 * The example program that Brevant browses by default: a shop keeps
 * its items, sells from them and prints a report.
 */
#ifndef INVENTORY_H
#define INVENTORY_H

#include <stddef.h>

#define NAME_LENGTH 32
#define INITIAL_CAPACITY 8

typedef struct item {
    char name[NAME_LENGTH];
    unsigned quantity;
    long price_cents;        /* price of one piece */
} item_t;

typedef struct inventory {
    item_t *items;
    size_t count;
    size_t capacity;
} inventory_t;

enum stock_result {
    STOCK_OK,
    STOCK_UNKNOWN_ITEM,
    STOCK_NOT_ENOUGH,
    STOCK_NO_MEMORY
};

void inventory_init(inventory_t *inv);
void inventory_free(inventory_t *inv);
enum stock_result inventory_add(inventory_t *inv, const char *name,
                                unsigned quantity, long price_cents);
enum stock_result inventory_sell(inventory_t *inv, const char *name,
                                 unsigned quantity, long *earned_cents);
item_t *inventory_find(inventory_t *inv, const char *name);
long inventory_value(const inventory_t *inv);
const char *stock_result_text(enum stock_result result);

#endif /* INVENTORY_H */
