/*
 * Checks the card type TKortti and the owning list TOmaList only through what they show from
 * outside. The card tests cover the defaults of a new card, what Assign copies and what it leaves,
 * and how the additional fields keep fields 1..8 in a block that is made only once one of them is
 * written. The list tests use the global korttilista, whose slot 0 holds a dummy card that
 * tyhjenna_lista keeps. A local TOmaList then checks sort, move, indexOf and remove on cards it
 * owns through unique_ptr.
 */
#include "core/database_code.h"

#include <gtest/gtest.h>
#include <utility>

TEST(Kortti, DefaultsOfANewCard)
{
    TKortti k;
    EXPECT_TRUE(k.nimi.isEmpty());
    EXPECT_TRUE(k.kansikuva.isEmpty());
    EXPECT_EQ(k.muistionakyma, 0);
    // 53 is also the value Assign leaves in a target card; see the rivimaara check in the next
    // test.
    EXPECT_EQ(k.rivimaara, 53);
    EXPECT_TRUE(k.hae_kansi);
    for (bool e : k.extrat)
        EXPECT_FALSE(e);
    EXPECT_TRUE(k.lainahistoria.isEmpty());
}

TEST(Kortti, AssignCopiesEveryFieldButTheLayoutNumber)
{
    TKortti src;
    src.nimi = "Nimi";
    src.alkup_nimi = "Original";
    src.kommentit = "comments";
    src.region = "R2";
    src.dvd_tyyppi = "DS/DL";
    src.kansikuva = "data\\temp\\12345678.jpg";
    src.lisatieto_nimi[0] = "Script";
    src.lisatieto[8] = "eight";
    src.extrat[3] = true;
    src.extra_info = "info";
    src.muistionakyma = 2;
    src.hae_kansi = false;
    src.kansi_url = "http://x/y.jpg";
    src.rivimaara = 99;
    src.lainahistoria << "#LENTTO# Matti,1.2.2003";

    TKortti dst;
    // The target's old entry must be replaced, not kept beside the copied one, as the history
    // check below expects.
    dst.lainahistoria << "old entry";
    dst.Assign(src);
    EXPECT_EQ(dst.nimi, "Nimi");
    EXPECT_EQ(dst.kommentit, "comments");
    EXPECT_EQ(dst.region, "R2");
    EXPECT_EQ(dst.dvd_tyyppi, "DS/DL");
    EXPECT_EQ(dst.kansikuva, src.kansikuva);
    EXPECT_EQ(dst.lisatieto_nimi[0], "Script");
    EXPECT_EQ(dst.lisatieto[8], "eight");
    EXPECT_TRUE(dst.extrat[3]);
    EXPECT_EQ(dst.extra_info, "info");
    EXPECT_EQ(dst.muistionakyma, 2);
    EXPECT_FALSE(dst.hae_kansi);
    EXPECT_EQ(dst.kansi_url, src.kansi_url);
    // rivimaara is not copied: dst keeps its own default 53 although src holds 99.
    EXPECT_EQ(dst.rivimaara, 53);
    EXPECT_EQ(dst.lainahistoria, QStringList{"#LENTTO# Matti,1.2.2003"});

    // The histories are separate lists.
    dst.lainahistoria << "#RETURNED#,3.4.2003";
    EXPECT_EQ(src.lainahistoria.size(), 1);
}

// Reading the additional fields 1..8 never makes their block; writing one
// does, and a copy takes the block only when it holds something.
TEST(Kortti, AdditionalFieldsTakeRoomOnlyOnceOneIsWritten)
{
    TKortti k;
    k.lisatieto[0] = "script";
    // std::as_const picks the const subscript, so this read of field 5 cannot count as a write;
    // field 0 was written and still makes no block.
    EXPECT_EQ(std::as_const(k).lisatieto[5], "");
    EXPECT_FALSE(k.lisatieto.muut_varattu());
    QStringList luettu;
    // Iteration visits all nine fields, 0 to 8, and the unmade ones read as empty.
    for (const QString &s : k.lisatieto)
        luettu << s;
    EXPECT_EQ(luettu, QStringList({"script", "", "", "", "", "", "", "", ""}));

    k.lisatieto[8] = "eight";
    EXPECT_TRUE(k.lisatieto.muut_varattu());
    EXPECT_EQ(std::as_const(k).lisatieto[8], "eight");
    // A block made in lisatieto does not make one in lisatieto_nimi.
    EXPECT_FALSE(k.lisatieto_nimi.muut_varattu());

    TKortti kopio;
    kopio.Assign(k);
    EXPECT_EQ(kopio.lisatieto, k.lisatieto);
    // The source's field 8 keeps its value, so the copy's block is its own.
    kopio.lisatieto[8] = "changed";
    EXPECT_EQ(k.lisatieto[8], "eight");
    EXPECT_FALSE(kopio.lisatieto == k.lisatieto);

    // k keeps its block, now all empty. The copy then has none and still compares equal, so
    // equality treats a missing block like an empty one.
    k.lisatieto[8].clear();
    kopio.Assign(k);
    EXPECT_FALSE(kopio.lisatieto.muut_varattu()) << "a block of empty fields is not copied";
    EXPECT_EQ(kopio.lisatieto, k.lisatieto);
    EXPECT_EQ(kopio.lisatieto[0], "script");
}

TEST(Kortti, CopiesOutliveEachOther)
{
    // a is destroyed before b is read, so b must hold a history of its own.
    auto a = std::make_unique<TKortti>();
    a->lainahistoria << "x";
    TKortti b;
    b.Assign(*a);
    a.reset();
    EXPECT_EQ(b.lainahistoria, QStringList{"x"});
}

TEST(OmaList, TyhjennaListaLeavesTheDummyCardAlone)
{
    korttilista.add(std::make_unique<TKortti>());
    korttilista.add(std::make_unique<TKortti>());
    korttilista.muutettu = true;
    // The index points past what will remain; tyhjenna_lista sets it to 1, the first slot after
    // the dummy.
    nykyinen_kortti = 2;

    tyhjenna_lista();
    ASSERT_EQ(korttilista.count(), 1);
    const TKortti &dummy = korttilista[0];
    EXPECT_EQ(dummy.nimi, QString::fromUtf16(u"Tämän kortin ei pitäisi näkyä missään"));
    EXPECT_EQ(dummy.kasetilla, "##");
    EXPECT_EQ(dummy.sijainti, "##");
    EXPECT_TRUE(dummy.hae_kansi);
    EXPECT_EQ(nykyinen_kortti, 1);
    // The flag belongs to the caller.
    EXPECT_TRUE(korttilista.muutettu);
}

TEST(OmaList, OwnsAndMovesCards)
{
    TOmaList list;
    for (const char *n : {"c", "a", "b"}) {
        auto k = std::make_unique<TKortti>();
        k->nimi = n;
        list.add(std::move(k));
    }
    // A less-than on nimi orders the cards a, b, c.
    list.sort([](const TKortti &x, const TKortti &y) { return x.nimi < y.nimi; });
    EXPECT_EQ(list[0].nimi, "a");
    // Moving index 0 to index 2 gives b, c, a, so list[0] is then b.
    list.move(0, 2);
    EXPECT_EQ(list[2].nimi, "a");
    const TKortti *b = &list[0];
    EXPECT_EQ(list.indexOf(b), 0);
    // Removing index 0 drops b, so indexOf finds no slot for that pointer and gives -1.
    list.remove(0);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.indexOf(b), -1);
}
