#!/usr/bin/env python3
"""Writes the statement definition files of resources/Listak: the balance sheet and the
profit-and-loss statement (total-cost version) of the annual report and of the simplified
annual report, for every year of resources/templates-src/years.txt.

The row structure and captions follow the schedules of the Hungarian accounting act (the
layout in force until 2015 for years before 2016, the one in force for 2025-2027 for later
years: annex 1 for the balance sheet, annex 2 for the profit and loss, with the deferred-tax
items and the "of which" lines); the formulas are written over the template's chart of
accounts. In the profit and loss the numbered lines stand before the Roman-numbered item that
sums them, as the law orders them. The simplified report keeps the lettered and Roman-numbered
items and their "of which" lines; an item whose numbered lines are left out takes the sum of
their formulas.

Run from the repository root: python3 tools/statementforms/generate.py
"""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, 'resources', 'Listak')

BOLD, EMPTY_AFTER, NEW_PAGE = 1, 8, 16

# The result of the year as the balance sheet shows it: the balance-sheet result account, the
# result account of the closing and, before the result accounts are closed, the revenues less
# the costs and expenses (classes 5-8, of which 6 and 7 balance out when used).
RESULT = 'E419+E493+E9-E5-E6-E7-E8'


def row(level, caption, formula='', flags=0, key=None, kind=0):
    """level: 0 heading or grand total, 1 letter item, 2 Roman item, 3 numbered line, 4 an
    "of which" line under the row before it (entered by hand, summed into nothing).
    formula: account formula, or a list of (sign, key) summing other rows."""
    return dict(level=level, caption=caption, formula=formula, flags=flags, key=key, kind=kind)


def of_which(caption):
    """An "of which" line: an amount entered by hand that is part of the row above it."""
    return row(4, 'ebből: ' + caption, '', 0, None, kind=1)


def group(level, key, caption, children, flags=0):
    """A total row followed by its lines; the total sums its lines."""
    return [row(level, caption, [('+', c['key']) for c in children if c['level'] == level + 1],
                flags, key)] + children


def lines(prefix, items):
    """Numbered lines: (caption, formula) pairs, or (caption, formula, of_which caption) for a
    line followed by its "of which" line; keys prefix1, prefix2, ..."""
    out = []
    for i, item in enumerate(items, 1):
        caption, formula = item[0], item[1]
        out.append(row(3, '%d. %s' % (i, caption), formula, 0, '%s%d' % (prefix, i)))
        if len(item) > 2:
            out.append(of_which(item[2]))
    return out


def roman(key, caption, items, prefix=None):
    """A Roman item with its numbered lines."""
    return group(2, key, caption, lines(prefix or key, items))


# ---- Balance sheet --------------------------------------------------------------------------

def balance_sheet(new_layout):
    intangible = [
        ('Alapítás-átszervezés aktivált értéke', 'E111'),
        ('Kísérleti fejlesztés aktivált értéke', 'E112'),
        ('Vagyoni értékű jogok', 'E113+E118+E119'),
        ('Szellemi termékek', 'E114'),
        ('Üzleti vagy cégérték', 'E115'),
        ('Immateriális javakra adott előlegek', 'E351'),
        ('Immateriális javak értékhelyesbítése', 'E117'),
    ] if new_layout else [
        ('Alapítás-átszervezés aktivált értéke', 'E111'),
        ('Kísérleti fejlesztés aktivált értéke', 'E112'),
        ('Vagyoni értékű jogok', 'E113+E118+E119'),
        ('Szellemi termékek', 'E114'),
        ('Üzleti vagy cégérték', 'E115'),
        ('Immateriális javakra adott előlegek', 'E351'),
        ('Immateriális javak értékhelyesbítése', 'E117'),
    ]
    tangible = [
        ('Ingatlanok és a kapcsolódó vagyoni értékű jogok', 'E12-E127'),
        ('Műszaki berendezések, gépek, járművek', 'E13-E137'),
        ('Egyéb berendezések, felszerelések, járművek', 'E14-E147'),
        ('Tenyészállatok', 'E15'),
        ('Beruházások, felújítások', 'E161+E162'),
        ('Beruházásokra adott előlegek', 'E165'),
        ('Tárgyi eszközök értékhelyesbítése', 'E127+E137+E147'),
    ]
    financial = [
        ('Tartós részesedés kapcsolt vállalkozásban', 'E171'),
        ('Tartósan adott kölcsön kapcsolt vállalkozásban', ''),
        ('Tartós jelentős tulajdoni részesedés', ''),
        ('Tartósan adott kölcsön jelentős tulajdoni részesedési viszonyban lévő vállalkozásban', ''),
        ('Egyéb tartós részesedés', 'E172'),
        ('Tartósan adott kölcsön egyéb részesedési viszonyban lévő vállalkozásban', ''),
        ('Egyéb tartósan adott kölcsön', 'E181'),
        ('Tartós hitelviszonyt megtestesítő értékpapír', 'E182'),
        ('Befektetett pénzügyi eszközök értékhelyesbítése', 'E19'),
        ('Befektetett pénzügyi eszközök értékelési különbözete', ''),
    ] if new_layout else [
        ('Tartós részesedés kapcsolt vállalkozásban', 'E171'),
        ('Tartósan adott kölcsön kapcsolt vállalkozásban', ''),
        ('Egyéb tartós részesedés', 'E172'),
        ('Tartósan adott kölcsön egyéb részesedési viszonyban álló vállalkozásban', ''),
        ('Egyéb tartósan adott kölcsön', 'E181'),
        ('Tartós hitelviszonyt megtestesítő értékpapír', 'E182'),
        ('Befektetett pénzügyi eszközök értékhelyesbítése', 'E19'),
    ]
    inventories = [
        ('Anyagok', 'E21+E22'),
        ('Befejezetlen termelés és félkész termékek', 'E23'),
        ('Növendék-, hízó- és egyéb állatok', 'E24'),
        ('Késztermékek', 'E25'),
        ('Áruk', 'E26+E27+E28'),
        ('Készletekre adott előlegek', 'E352'),
    ]
    receivables = [
        ('Követelések áruszállításból és szolgáltatásból (vevők)', 'E31'),
        ('Követelések kapcsolt vállalkozással szemben', 'E33'),
        ('Követelések jelentős tulajdoni részesedési viszonyban lévő vállalkozással szemben', ''),
        ('Követelések egyéb részesedési viszonyban lévő vállalkozással szemben', ''),
        ('Váltókövetelések', 'E34'),
        ('Egyéb követelések', 'E353+E36'),
        ('Követelések értékelési különbözete', ''),
        ('Származékos ügyletek pozitív értékelési különbözete', ''),
    ] if new_layout else [
        ('Követelések áruszállításból és szolgáltatásból (vevők)', 'E31'),
        ('Követelések kapcsolt vállalkozással szemben', 'E33'),
        ('Követelések egyéb részesedési viszonyban álló vállalkozással szemben', ''),
        ('Váltókövetelések', 'E34'),
        ('Egyéb követelések', 'E353+E36'),
    ]
    securities = [
        ('Részesedés kapcsolt vállalkozásban', 'E371'),
        ('Jelentős tulajdoni részesedés', ''),
        ('Egyéb részesedés', 'E372'),
        ('Saját részvények, saját üzletrészek', 'E373'),
        ('Forgatási célú hitelviszonyt megtestesítő értékpapírok', 'E374'),
        ('Értékpapírok értékelési különbözete', ''),
    ] if new_layout else [
        ('Részesedés kapcsolt vállalkozásban', 'E371'),
        ('Egyéb részesedés', 'E372'),
        ('Saját részvények, saját üzletrészek', 'E373'),
        ('Forgatási célú hitelviszonyt megtestesítő értékpapírok', 'E374'),
    ]
    cash = [
        ('Pénztár, csekkek', 'E381+E382+E383'),
        ('Bankbetétek', 'E384+E385+E386+E389'),
    ]
    accrued = [
        ('Bevételek aktív időbeli elhatárolása', 'E391'),
        ('Költségek, ráfordítások aktív időbeli elhatárolása', 'E392'),
        ('Halasztott ráfordítások', 'E393'),
    ]
    subordinated = [
        ('Hátrasorolt kötelezettségek kapcsolt vállalkozással szemben', ''),
        ('Hátrasorolt kötelezettségek jelentős tulajdoni részesedési viszonyban lévő vállalkozással szemben', ''),
        ('Hátrasorolt kötelezettségek egyéb részesedési viszonyban lévő vállalkozással szemben', ''),
        ('Hátrasorolt kötelezettségek egyéb gazdálkodóval szemben', 'E431'),
    ] if new_layout else [
        ('Hátrasorolt kötelezettségek kapcsolt vállalkozással szemben', ''),
        ('Hátrasorolt kötelezettségek egyéb részesedési viszonyban álló vállalkozással szemben', ''),
        ('Hátrasorolt kötelezettségek egyéb gazdálkodóval szemben', 'E431'),
    ]
    long_term = [
        ('Hosszú lejáratra kapott kölcsönök', 'E441'),
        ('Átváltoztatható és átváltozó kötvények', 'E442'),
        ('Tartozások kötvénykibocsátásból', 'E443'),
        ('Beruházási és fejlesztési hitelek', 'E444'),
        ('Egyéb hosszú lejáratú hitelek', 'E445'),
        ('Tartós kötelezettségek kapcsolt vállalkozással szemben', ''),
        ('Tartós kötelezettségek jelentős tulajdoni részesedési viszonyban lévő vállalkozással szemben', ''),
        ('Tartós kötelezettségek egyéb részesedési viszonyban lévő vállalkozással szemben', ''),
        ('Egyéb hosszú lejáratú kötelezettségek', 'E449'),
        ('Halasztott adókötelezettség', ''),
    ] if new_layout else [
        ('Hosszú lejáratra kapott kölcsönök', 'E441'),
        ('Átváltoztatható kötvények', 'E442'),
        ('Tartozások kötvénykibocsátásból', 'E443'),
        ('Beruházási és fejlesztési hitelek', 'E444'),
        ('Egyéb hosszú lejáratú hitelek', 'E445'),
        ('Tartós kötelezettségek kapcsolt vállalkozással szemben', ''),
        ('Tartós kötelezettségek egyéb részesedési viszonyban álló vállalkozással szemben', ''),
        ('Egyéb hosszú lejáratú kötelezettségek', 'E449'),
    ]
    short_term = [
        ('Rövid lejáratú kölcsönök', 'E451', 'az átváltoztatható és átváltozó kötvények'),
        ('Rövid lejáratú hitelek', 'E452'),
        ('Vevőktől kapott előlegek', 'E453'),
        ('Kötelezettségek áruszállításból és szolgáltatásból (szállítók)', 'E454+E455'),
        ('Váltótartozások', 'E456'),
        ('Rövid lejáratú kötelezettségek kapcsolt vállalkozással szemben', 'E457'),
        ('Rövid lejáratú kötelezettségek jelentős tulajdoni részesedési viszonyban lévő vállalkozással szemben', ''),
        ('Rövid lejáratú kötelezettségek egyéb részesedési viszonyban lévő vállalkozással szemben', ''),
        ('Egyéb rövid lejáratú kötelezettségek', 'E458+E46+E47'),
        ('Kötelezettségek értékelési különbözete', ''),
        ('Származékos ügyletek negatív értékelési különbözete', ''),
    ] if new_layout else [
        ('Rövid lejáratú kölcsönök', 'E451'),
        ('Rövid lejáratú hitelek', 'E452'),
        ('Vevőktől kapott előlegek', 'E453'),
        ('Kötelezettségek áruszállításból és szolgáltatásból (szállítók)', 'E454+E455'),
        ('Váltótartozások', 'E456'),
        ('Rövid lejáratú kötelezettségek kapcsolt vállalkozással szemben', 'E457'),
        ('Rövid lejáratú kötelezettségek egyéb részesedési viszonyban álló vállalkozással szemben', ''),
        ('Egyéb rövid lejáratú kötelezettségek', 'E458+E46+E47'),
    ]
    provisions = [
        ('Céltartalék a várható kötelezettségekre', 'E421'),
        ('Céltartalék a jövőbeni költségekre', 'E422'),
        ('Egyéb céltartalék', 'E429'),
    ]
    passive = [
        ('Bevételek passzív időbeli elhatárolása', 'E481'),
        ('Költségek, ráfordítások passzív időbeli elhatárolása', 'E482'),
        ('Halasztott bevételek', 'E483'),
    ]
    equity = [
        row(2, 'I. Jegyzett tőke', 'E411', 0, 'DI'),
        of_which('visszavásárolt tulajdoni részesedés névértéken'),
        row(2, 'II. Jegyzett, de még be nem fizetett tőke (-)', '', 0, 'DII'),
        row(2, 'III. Tőketartalék', 'E412', 0, 'DIII'),
        row(2, 'IV. Eredménytartalék', 'E413', 0, 'DIV'),
        row(2, 'V. Lekötött tartalék', 'E414', 0, 'DV'),
    ] + roman('DVI', 'VI. Értékelési tartalék', [
        ('Értékhelyesbítés értékelési tartaléka', 'E417'),
        ('Valós értékelés értékelési tartaléka', ''),
    ]) + [
        row(2, 'VII. Adózott eredmény', RESULT, 0, 'DVII'),
    ] if new_layout else [
        row(2, 'I. Jegyzett tőke', 'E411', 0, 'DI'),
        row(2, 'II. Jegyzett, de még be nem fizetett tőke (-)', '', 0, 'DII'),
        row(2, 'III. Tőketartalék', 'E412', 0, 'DIII'),
        row(2, 'IV. Eredménytartalék', 'E413', 0, 'DIV'),
        row(2, 'V. Lekötött tartalék', 'E414', 0, 'DV'),
        row(2, 'VI. Értékelési tartalék', 'E417', 0, 'DVI'),
        row(2, 'VII. Mérleg szerinti eredmény', RESULT, 0, 'DVII'),
    ]
    rows = [row(0, 'ESZKÖZÖK (AKTÍVÁK)', flags=BOLD | EMPTY_AFTER)]
    deferred_tax_asset = [row(2, 'IV. Halasztott adókövetelés', '', 0, 'AIV')] if new_layout else []
    rows += group(1, 'A', 'A. Befektetett eszközök', roman('AI', 'I. IMMATERIÁLIS JAVAK', intangible)
                  + roman('AII', 'II. TÁRGYI ESZKÖZÖK', tangible)
                  + roman('AIII', 'III. BEFEKTETETT PÉNZÜGYI ESZKÖZÖK', financial)
                  + deferred_tax_asset, BOLD)
    rows += group(1, 'B', 'B. Forgóeszközök', roman('BI', 'I. KÉSZLETEK', inventories)
                  + roman('BII', 'II. KÖVETELÉSEK', receivables)
                  + roman('BIII', 'III. ÉRTÉKPAPÍROK', securities)
                  + roman('BIV', 'IV. PÉNZESZKÖZÖK', cash), BOLD)
    rows += [row(1, 'C. Aktív időbeli elhatárolások', [('+', 'C%d' % i) for i in range(1, 4)], BOLD, 'C')]
    rows += lines('C', accrued)
    rows += [row(0, 'ESZKÖZÖK ÖSSZESEN', [('+', 'A'), ('+', 'B'), ('+', 'C')],
                 BOLD | EMPTY_AFTER | NEW_PAGE, 'ESZK')]
    rows += [row(0, 'FORRÁSOK (PASSZÍVÁK)', flags=BOLD | EMPTY_AFTER)]
    rows += group(1, 'D', 'D. Saját tőke', equity, BOLD)
    rows += [row(1, 'E. Céltartalékok', [('+', 'E%d' % i) for i in range(1, 4)], BOLD, 'E')]
    rows += lines('E', provisions)
    rows += group(1, 'F', 'F. Kötelezettségek', roman('FI', 'I. HÁTRASOROLT KÖTELEZETTSÉGEK', subordinated)
                  + roman('FII', 'II. HOSSZÚ LEJÁRATÚ KÖTELEZETTSÉGEK', long_term)
                  + roman('FIII', 'III. RÖVID LEJÁRATÚ KÖTELEZETTSÉGEK', short_term), BOLD)
    rows += [row(1, 'G. Passzív időbeli elhatárolások', [('+', 'G%d' % i) for i in range(1, 4)], BOLD, 'G')]
    rows += lines('G', passive)
    rows += [row(0, 'FORRÁSOK ÖSSZESEN', [('+', 'D'), ('+', 'E'), ('+', 'F'), ('+', 'G')], BOLD, 'FORR')]
    return rows


# ---- Profit and loss, total-cost version ----------------------------------------------------

def profit_and_loss(new_layout):
    if new_layout:
        return profit_and_loss_2025()
    return profit_and_loss_old()


def profit_and_loss_2025():
    """Annex 2 of the act as in force for 2025-2027: each Roman-numbered item after the
    numbered lines it sums, the "of which" lines under their rows, the deferred tax
    difference X/1 taken into the result after tax (D = C - X +/- X/1)."""
    def num(n, caption, formula, key):
        return row(3, '%02d. %s' % (n, caption), formula, 0, key)

    def total(level, caption, keys, key, flags=0):
        return row(level, caption, [(sign, k) for sign, k in keys], flags, key)

    def plus(*keys):
        return [('+', k) for k in keys]

    def numbers(first, last):
        return ['L%02d' % i for i in range(first, last + 1)]

    rows = [
        num(1, 'Belföldi értékesítés nettó árbevétele', 'E91', 'L01'),
        num(2, 'Exportértékesítés nettó árbevétele', 'E92+E93', 'L02'),
        total(2, 'I. Értékesítés nettó árbevétele', plus('L01', 'L02'), 'I'),
        num(3, 'Saját termelésű készletek állományváltozása', '-E581', 'L03'),
        num(4, 'Saját előállítású eszközök aktivált értéke', '-E582', 'L04'),
        total(2, 'II. Aktivált saját teljesítmények értéke', plus('L03', 'L04'), 'II'),
        row(2, 'III. Egyéb bevételek', 'E96+E98', 0, 'III'),
        of_which('visszaírt értékvesztés'),
        num(5, 'Anyagköltség', 'E51', 'L05'),
        num(6, 'Igénybe vett szolgáltatások értéke', 'E52', 'L06'),
        num(7, 'Egyéb szolgáltatások értéke', 'E53', 'L07'),
        num(8, 'Eladott áruk beszerzési értéke', 'E814', 'L08'),
        num(9, 'Eladott (közvetített) szolgáltatások értéke', 'E815', 'L09'),
        total(2, 'IV. Anyagjellegű ráfordítások', plus(*numbers(5, 9)), 'IV'),
        num(10, 'Bérköltség', 'E54', 'L10'),
        num(11, 'Személyi jellegű egyéb kifizetések', 'E55', 'L11'),
        num(12, 'Bérjárulékok', 'E56', 'L12'),
        total(2, 'V. Személyi jellegű ráfordítások', plus(*numbers(10, 12)), 'V'),
        row(2, 'VI. Értékcsökkenési leírás', 'E57', 0, 'VI'),
        row(2, 'VII. Egyéb ráfordítások', 'E86+E88', 0, 'VII'),
        of_which('értékvesztés'),
        total(1, 'A. ÜZEMI (ÜZLETI) TEVÉKENYSÉG EREDMÉNYE',
              [('+', 'I'), ('+', 'II'), ('+', 'III'), ('-', 'IV'), ('-', 'V'), ('-', 'VI'), ('-', 'VII')],
              'A', BOLD | EMPTY_AFTER),
        num(13, 'Kapott (járó) osztalék és részesedés', 'E971', 'L13'),
        of_which('kapcsolt vállalkozástól kapott'),
        num(14, 'Részesedésekből származó bevételek, árfolyamnyereségek', '', 'L14'),
        of_which('kapcsolt vállalkozástól kapott'),
        num(15, 'Befektetett pénzügyi eszközökből (értékpapírokból, kölcsönökből) származó bevételek, '
                'árfolyamnyereségek', '', 'L15'),
        of_which('kapcsolt vállalkozástól kapott'),
        num(16, 'Egyéb kapott (járó) kamatok és kamatjellegű bevételek', 'E973', 'L16'),
        of_which('kapcsolt vállalkozástól kapott'),
        num(17, 'Pénzügyi műveletek egyéb bevételei', 'E97-E971-E973', 'L17'),
        of_which('értékelési különbözet'),
        total(2, 'VIII. Pénzügyi műveletek bevételei', plus(*numbers(13, 17)), 'VIII'),
        num(18, 'Részesedésekből származó ráfordítások, árfolyamveszteségek', '', 'L18'),
        of_which('kapcsolt vállalkozásnak adott'),
        num(19, 'Befektetett pénzügyi eszközökből (értékpapírokból, kölcsönökből) származó ráfordítások, '
                'árfolyamveszteségek', '', 'L19'),
        of_which('kapcsolt vállalkozásnak adott'),
        num(20, 'Fizetendő (fizetett) kamatok és kamatjellegű ráfordítások', 'E872', 'L20'),
        of_which('kapcsolt vállalkozásnak adott'),
        num(21, 'Részesedések, értékpapírok, tartósan adott kölcsönök, bankbetétek értékvesztése', 'E874', 'L21'),
        num(22, 'Pénzügyi műveletek egyéb ráfordításai', 'E87-E872-E874', 'L22'),
        of_which('értékelési különbözet'),
        total(2, 'IX. Pénzügyi műveletek ráfordításai', plus(*numbers(18, 22)), 'IX'),
        total(1, 'B. PÉNZÜGYI MŰVELETEK EREDMÉNYE', [('+', 'VIII'), ('-', 'IX')], 'B', BOLD | EMPTY_AFTER),
        total(1, 'C. ADÓZÁS ELŐTTI EREDMÉNY', [('+', 'A'), ('+', 'B')], 'C', BOLD | EMPTY_AFTER),
        row(2, 'X. Adófizetési kötelezettség', 'E89', 0, 'X'),
        # A deferred tax income is positive, an expense negative: it is added as it stands.
        row(2, 'X/1. Halasztott adókülönbözet', '', 0, 'X1'),
        total(1, 'D. ADÓZOTT EREDMÉNY', [('+', 'C'), ('-', 'X'), ('+', 'X1')], 'D', BOLD),
    ]
    return rows


def profit_and_loss_old():
    def num(n, caption, formula, key):
        return row(3, '%02d. %s' % (n, caption), formula, 0, key)

    rows = []
    rows.append(num(1, 'Belföldi értékesítés nettó árbevétele', 'E91', 'L01'))
    rows.append(num(2, 'Exportértékesítés nettó árbevétele', 'E92+E93', 'L02'))
    rows.insert(0, row(2, 'I. Értékesítés nettó árbevétele', [('+', 'L01'), ('+', 'L02')], 0, 'I'))
    rows.append(row(2, 'II. Aktivált saját teljesítmények értéke', [('+', 'L03'), ('+', 'L04')], 0, 'II'))
    rows.append(num(3, 'Saját termelésű készletek állományváltozása', '-E581', 'L03'))
    rows.append(num(4, 'Saját előállítású eszközök aktivált értéke', '-E582', 'L04'))
    rows.append(row(2, 'III. Egyéb bevételek', 'E96', 0, 'III'))
    rows.append(row(2, 'IV. Anyagjellegű ráfordítások', [('+', 'L%02d' % i) for i in range(5, 10)], 0, 'IV'))
    rows.append(num(5, 'Anyagköltség', 'E51', 'L05'))
    rows.append(num(6, 'Igénybe vett szolgáltatások értéke', 'E52', 'L06'))
    rows.append(num(7, 'Egyéb szolgáltatások értéke', 'E53', 'L07'))
    rows.append(num(8, 'Eladott áruk beszerzési értéke', 'E814', 'L08'))
    rows.append(num(9, 'Eladott (közvetített) szolgáltatások értéke', 'E815', 'L09'))
    rows.append(row(2, 'V. Személyi jellegű ráfordítások', [('+', 'L10'), ('+', 'L11'), ('+', 'L12')], 0, 'V'))
    rows.append(num(10, 'Bérköltség', 'E54', 'L10'))
    rows.append(num(11, 'Személyi jellegű egyéb kifizetések', 'E55', 'L11'))
    rows.append(num(12, 'Bérjárulékok', 'E56', 'L12'))
    rows.append(row(2, 'VI. Értékcsökkenési leírás', 'E57', 0, 'VI'))
    rows.append(row(2, 'VII. Egyéb ráfordítások', 'E86', 0, 'VII'))
    rows.append(row(1, 'A. ÜZEMI (ÜZLETI) TEVÉKENYSÉG EREDMÉNYE',
                    [('+', 'I'), ('+', 'II'), ('+', 'III'), ('-', 'IV'), ('-', 'V'), ('-', 'VI'), ('-', 'VII')],
                    BOLD | EMPTY_AFTER, 'A'))
    rows.append(row(2, 'VIII. Pénzügyi műveletek bevételei', [('+', 'L%02d' % i) for i in range(13, 18)], 0, 'VIII'))
    rows.append(num(13, 'Kapott (járó) osztalék és részesedés', 'E971', 'L13'))
    rows.append(num(14, 'Részesedések értékesítésének árfolyamnyeresége', '', 'L14'))
    rows.append(num(15, 'Befektetett pénzügyi eszközök (értékpapírok, kölcsönök) kamatai, árfolyamnyeresége',
                    '', 'L15'))
    rows.append(num(16, 'Egyéb kapott (járó) kamatok és kamatjellegű bevételek', 'E973', 'L16'))
    rows.append(num(17, 'Pénzügyi műveletek egyéb bevételei', 'E97-E971-E973', 'L17'))
    rows.append(row(2, 'IX. Pénzügyi műveletek ráfordításai', [('+', 'L%02d' % i) for i in range(18, 22)], 0, 'IX'))
    rows.append(num(18, 'Befektetett pénzügyi eszközök árfolyamvesztesége', '', 'L18'))
    rows.append(num(19, 'Fizetendő kamatok és kamatjellegű ráfordítások', 'E872', 'L19'))
    rows.append(num(20, 'Részesedések, értékpapírok, bankbetétek értékvesztése', 'E874', 'L20'))
    rows.append(num(21, 'Pénzügyi műveletek egyéb ráfordításai', 'E87-E872-E874', 'L21'))
    rows.append(row(1, 'B. PÉNZÜGYI MŰVELETEK EREDMÉNYE', [('+', 'VIII'), ('-', 'IX')], BOLD | EMPTY_AFTER, 'B'))
    rows.append(row(1, 'C. SZOKÁSOS VÁLLALKOZÁSI EREDMÉNY', [('+', 'A'), ('+', 'B')], BOLD | EMPTY_AFTER, 'C'))
    rows.append(row(2, 'X. Rendkívüli bevételek', 'E98', 0, 'X'))
    rows.append(row(2, 'XI. Rendkívüli ráfordítások', 'E88', 0, 'XI'))
    rows.append(row(1, 'D. RENDKÍVÜLI EREDMÉNY', [('+', 'X'), ('-', 'XI')], BOLD | EMPTY_AFTER, 'D'))
    rows.append(row(1, 'E. ADÓZÁS ELŐTTI EREDMÉNY', [('+', 'C'), ('+', 'D')], BOLD | EMPTY_AFTER, 'E'))
    rows.append(row(2, 'XII. Adófizetési kötelezettség', 'E89', 0, 'XII'))
    rows.append(row(1, 'F. ADÓZOTT EREDMÉNY', [('+', 'E'), ('-', 'XII')], BOLD | EMPTY_AFTER, 'F'))
    rows.append(row(2, '22. Eredménytartalék igénybevétele osztalékra, részesedésre', '', 0, 'L22', kind=1))
    rows.append(row(2, '23. Jóváhagyott osztalék, részesedés', '', 0, 'L23', kind=1))
    rows.append(row(1, 'G. MÉRLEG SZERINTI EREDMÉNY', [('+', 'F'), ('+', 'L22'), ('-', 'L23')], BOLD, 'G'))
    return rows


# ---- Writing --------------------------------------------------------------------------------

def simplified(rows):
    """The simplified report: numbered lines left out; an item that summed them sums their
    formulas instead."""
    by_key = {r['key']: r for r in rows if r['key']}
    kept = []
    above_kept = False   # whether the row an "of which" line belongs to stays
    for r in rows:
        if r['level'] == 4:
            if above_kept:
                kept.append(r)
            continue
        above_kept = r['level'] != 3 or r['kind'] == 1
        if above_kept:
            kept.append(r)
    kept_keys = {r['key'] for r in kept}

    def expand(formula):
        if not isinstance(formula, list):
            return formula
        if all(k in kept_keys for _, k in formula):
            return formula
        parts = []
        for sign, k in formula:
            child = expand(by_key[k]['formula'])
            if isinstance(child, list):
                parts.append(child and None)
                raise ValueError('nested sum over a dropped row ' + k)
            if not child:
                continue
            if sign == '-':
                child = '-(' + child + ')'
            elif child[0] not in '+-':
                child = '+' + child
            parts.append(child)
        text = ''.join(parts)
        return text[1:] if text.startswith('+') else text

    out = []
    for r in kept:
        r = dict(r)
        r['formula'] = expand(r['formula'])
        out.append(r)
    return out


def write_form(path, code, identifier, year, title, rows, header_lines):
    numbers = {}
    lines = header_lines + [
        '[ALAPADATOK]',
        'KOD=%d' % code,
        'AZONOSITO=%s' % identifier,
        'EV=%d' % year,
        'VERZIO=1',
        'FOCIM=%s' % title,
        '; A nyomtatvány adóhatósági azonosítója nem ismert; a feladás és a nyomtatás nélküle készül.',
        'NYOMTATVANYID=',
        'NYOMTATVANYSUBID=',
        'NYELVEK=MAGYAR',
        '',
    ]
    serial = 0
    for i, r in enumerate(rows, 1):
        if r['key']:
            numbers[r['key']] = i
    for i, r in enumerate(rows, 1):
        formula = r['formula']
        if isinstance(formula, list):
            formula = ''.join('%s$%d' % (sign, numbers[k]) for sign, k in formula)
            if formula.startswith('+'):
                formula = formula[1:]
        identifier_text = ''
        if r['level'] > 0 or r['key']:
            serial += 1
            identifier_text = '%03d' % serial
        lines += [
            '[SOR%d]' % i,
            'NYKOD=%d' % code,
            'KOD=%d' % i,
            'AZONOSITO=%s' % identifier_text,
            'FELIRAT1=%s' % r['caption'],
            'DEFINICIO=%s' % ('' if r['kind'] == 1 else formula),
            'FELTETEL=',
            'TIPUS=%d' % r['kind'],
            'JELLEMZOK=%d' % (r['flags'] | (BOLD if r['level'] in (0, 1) else 0)),
            '',
        ]
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines))


def main():
    years_file = os.path.join(ROOT, 'resources', 'templates-src', 'years.txt')
    years = [int(y) for y in open(years_file, encoding='utf-8').read().split() if y.strip()]
    head = ['; Statement form, written by tools/statementforms/generate.py from the schedules of the',
            '; Hungarian accounting act; formulas over the template chart of accounts. Costs by kind are',
            '; read from class 5 (accounts 81-83 are left to the cost-of-sales layout); the accumulated',
            '; depreciation of intangible assets (118, 119) is shown with the property rights.']
    for year in years:
        new_layout = year >= 2016
        forms = [
            (1, 'MERLEG_EVES', 'Merleg_Eves', 'Éves beszámoló mérlege ("A" változat)', balance_sheet(new_layout)),
            (2, 'EREDMENY_EVES', 'Eredmeny_Eves',
             'Éves beszámoló eredménykimutatása (összköltség eljárással)' if new_layout
             else 'Éves beszámoló eredménykimutatása (összköltség eljárással, "A" változat)',
             profit_and_loss(new_layout)),
            (3, 'MERLEG_EGYSZERUSITETT', 'Merleg_Egyszerusitett', 'Egyszerűsített éves beszámoló mérlege',
             simplified(balance_sheet(new_layout))),
            (4, 'EREDMENY_EGYSZERUSITETT', 'Eredmeny_Egyszerusitett',
             'Egyszerűsített éves beszámoló eredménykimutatása (összköltség eljárással)',
             simplified(profit_and_loss(new_layout))),
        ]
        for n, identifier, name, title, rows in forms:
            path = os.path.join(OUT, '%s_%d.txt' % (name, year))
            write_form(path, year * 100 + n, '%s_%d' % (identifier, year), year, '%s %d' % (title, year), rows, head)


if __name__ == '__main__':
    main()
