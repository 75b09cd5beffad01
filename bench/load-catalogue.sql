-- 1,000,000 titles in 1,000 classes for the load benchmark (bench/run-load), on top of
-- tests/mariadb/schema.sql, with the indexes docs/DEPLOYMENT.md asks for.
-- Class k (1 to 1000) is "儿歌分类k" with classid 1000 + k; title n (1 to 1,000,000) is
-- "快乐儿歌第n集" in class 1000 + (n mod 1000) + 1, so every class holds 1,000 titles.
-- A larger buffer and log for the load only; the template's copies stay small.
SET GLOBAL innodb_buffer_pool_size = 512 * 1024 * 1024;
SET GLOBAL innodb_log_file_size = 256 * 1024 * 1024;
USE kelvoro;
INSERT INTO `morrowick_enewsclass` (`classid`, `bclassid`, `classname`, `islast`, `classpath`)
SELECT 1000 + seq, 1, CONCAT('儿歌分类', seq), 1, CONCAT('fenlei', seq)
FROM seq_1_to_1000;
INSERT INTO `morrowick_ecms_game` (`id`, `classid`, `onclick`, `newstime`, `username`, `title`, `flashurl`, `smalltext`)
SELECT seq, 1000 + seq MOD 1000 + 1, seq MOD 977, 1600000000 + seq, 'admin', CONCAT('快乐儿歌第', seq, '集'),
    CONCAT('d/file/fenlei', seq MOD 1000 + 1, '/', seq, '.swf'), 'A song for children to sing along.'
FROM seq_1_to_1000000;
ALTER TABLE `morrowick_enewsclass` ADD INDEX `classname` (`classname`);
ALTER TABLE `morrowick_ecms_game` ADD INDEX `title` (`title`);
SET GLOBAL innodb_log_file_size = 16 * 1024 * 1024;
