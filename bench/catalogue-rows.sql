-- 100,000 titles for the catalogue, search and tree benchmarks, on top of tests/mariadb/seed.sql:
-- all in 外文儿歌 (class 14), a category of the window's tree that the seed leaves empty.
USE kelvoro;
INSERT INTO `morrowick_ecms_game` (`id`, `classid`, `title`, `flashurl`)
SELECT 1000000 + seq, 14, CONCAT('快乐儿歌第', seq, '集'), CONCAT('d/file/waiwenerge/', seq, '.swf')
FROM seq_1_to_100000;
