;;; Velmora.lsp - the listing script of Velmora.
;;;
;;; Defines the command makeBlockItems. It reads the folder from USERS1 (where
;;; every backslash is doubled) and the block name from USERS2, writes one
;;; line per entity of that block definition to listBlockItems.txt in the
;;; folder - the items of the entity's data list the tool reads, reals at full
;;; precision - closes the file, and only then sets USERI1 to 1, which the
;;; tool waits for.
;;;
;;; Nothing written can pose as an item: texts other than the kind and the
;;; layer are left out, and in those two a control character becomes "?" and
;;; the space of ") (" becomes "_", so no value can end a line or split an
;;; item. On any error the file is closed and USERI1 stays 0.
;;; Only the functions every host of the dialect has are used.

(setq velmora-read-codes '(0 8 10 11 40 42 50 51 62 70 90))

;; A text value as it may be written: nothing in it ends a line or an item.
(defun velmora-text (text / out i n c)
  (setq out "" i 0 n (strlen text))
  (while (< i n)
    (setq i (1+ i) c (substr text i 1))
    (cond ((< (ascii c) 32) (setq c "?"))
          ((and (= c " ") (= (substr text (1- (max i 2)) 1) ")") (= (substr text (1+ i) 1) "("))
           (setq c "_")))
    (setq out (strcat out c)))
  out)

(defun velmora-atom (value / kind)
  (setq kind (type value))
  (cond ((eq kind 'REAL) (rtos value 2 16))
        ((eq kind 'INT) (itoa value))
        ((eq kind 'STR) (velmora-text value))
        (T "?")))

(defun velmora-item (item / code value text)
  (setq code (car item)
        value (cdr item))
  (if (and value (listp value))
    ;; a point: (10 x y z)
    (progn
      (setq text (strcat "(" (itoa code)))
      (foreach part value (setq text (strcat text " " (velmora-atom part))))
      (strcat text ")"))
    ;; a dotted pair: (8 . layer)
    (strcat "(" (itoa code) " . " (velmora-atom value) ")")))

(defun velmora-line (data / text)
  (setq text "")
  (foreach item data
    (if (and (listp item) (member (car item) velmora-read-codes))
      (setq text (if (= text "") (velmora-item item) (strcat text " " (velmora-item item))))))
  (strcat "(" text ")"))

;; USERS1 holds the folder with every backslash doubled: one again, so that
;; a folder on a network share (\\server\share\...) keeps its two.
(defun velmora-folder (text / out i n c)
  (setq out "" i 0 n (strlen text))
  (while (< i n)
    (setq i (1+ i) c (substr text i 1))
    (if (and (= c "\\") (= (substr text (1+ i) 1) "\\")) (setq i (1+ i)))
    (setq out (strcat out c)))
  out)

;; The first entity of a block definition, through tblsearch where the host
;; has no tblobjname.
(defun velmora-first-entity (name / header)
  (if tblobjname
    (if (setq header (tblobjname "BLOCK" name)) (entnext header))
    (cdr (assoc -2 (tblsearch "BLOCK" name)))))

(defun velmora-error (message)
  (if velmora-file (close velmora-file))
  (setq velmora-file nil
        *error* velmora-previous-error)
  (setvar "USERI1" 0)
  (princ (strcat "\nVelmora: " message))
  (princ))

(defun c:makeBlockItems (/ entity data)
  (setq velmora-previous-error *error*
        *error* velmora-error
        velmora-file (open (strcat (velmora-folder (getvar "USERS1")) "listBlockItems.txt") "w"))
  (if velmora-file
    (progn
      (setq entity (velmora-first-entity (getvar "USERS2")))
      (while (and entity
                  (setq data (entget entity))
                  (/= (cdr (assoc 0 data)) "ENDBLK"))
        (write-line (velmora-line data) velmora-file)
        (setq entity (entnext entity)))
      (close velmora-file)
      (setq velmora-file nil)
      (setvar "USERI1" 1))
    (princ (strcat "\nVelmora: cannot write " (getvar "USERS1") "listBlockItems.txt")))
  (setq *error* velmora-previous-error)
  (princ))

(princ)
