-- Lookup data a small shop can start from: a handful of customers, the wood,
-- finish, shape, profile and moulding catalogue, shifts and closed days, the
-- barcode stations, the printed-page snippets, the price lists and every named
-- cost and named value the programs look up.  The shop and every name in here
-- are invented.  Applied by db/install.sh right after schema.sql, in the same
-- transaction.
--
-- Named costs (kelvane.named_costs), looked up by name; a missing name stops
-- the pricing that asks for it:
--   door and drawer pricing
--     "door or drawer: square, solid flat or raised (per sq ft)"
--     "door or drawer: arched, solid flat or raised (per sq ft)"
--     "door or drawer: square, flat panel (per sq ft)"
--     "door or drawer: arched, flat panel (per sq ft)"
--     "door or drawer: square, glass frame (per sq ft)"
--     "door or drawer: arched, glass frame (per sq ft)"
--     "door or drawer: square, solid (per sq ft)"      (also solid parts)
--     "door or drawer: mitred frame (per sq ft)"
--     "raised MDF adjustment (per sq ft)"
--     "mullions, 2-6 panes per door"
--     "mullions, 8 panes per door"
--     "mullions, 9 panes or more per door"
--     "rails and stiles below 2 3/16""   (the inch mark belongs to the name)
--     "rails and stiles above 2 3/16""
--     "rails and stiles above 3""
--     "extra mid rails and mid stiles (each)"
--   butcher-block pricing
--     "butcher block base cost per inch"
--     "shop labour"                                    (also solid parts)
--   plywood pricing
--     "edge tape per foot"
--     "edge tape minimum"
--
-- Named values (kelvane.numbers):
--   every pricing step
--     "retail sale multiplier"
--   door and drawer rows and pricing, all millimetres
--     "door width add panel (mm)"
--     "door height add panel (mm)"
--     "flat panel minimum exposed panel size (mm)"
--     "raised panel minimum exposed door panel size (mm)"
--     "raised panel minimum exposed drawer panel size (mm)"
--     "mini profile minimum exposed panel size (mm)"
--     "minimum rail and stile width (mm)"
--   schedule tab: default shifts per station
--     "shifts breakout and glue", "shifts machine panels", "shifts assembly",
--     "shifts wide belt sand", "shifts hand sand", "shifts custom",
--     "shifts in shipping area", "shifts ready to ship"
--   schedule tab: shift recommendations
--     "shifts assembly (mitre frames)", "shifts custom (mouldings)",
--     "shifts custom (3 mm edges)", "shifts custom (mullions)",
--     "shifts custom (edge taping)", "shifts custom (butcher blocks)",
--     "shifts custom (butcher block build-downs)",
--     "shifts custom (dovetail drawer boxes)", "shifts custom (distressing)",
--     "shifts spray"
--
-- Names the programs fall back to, so they exist here: the customer
-- "Contractor PST", the wood type "Eastern Maple" (and an oak), the finish type
-- "Unfinished GC", the panel profiles "Solid" and "3 mm Wood Edge".
--
-- Rates are fractions: 0.05 is five percent.

SET search_path = kelvane, pg_catalog;
SET lc_monetary = 'C';

------------------------------------------------------------------------------
-- Customers
------------------------------------------------------------------------------

INSERT INTO credit_terms (name) VALUES
    ('COD'),
    ('Net 15'),
    ('Net 30'),
    ('Prepaid'),
    ('No charge - warranty');

INSERT INTO shipping_types (name, packaging_fee_percentage, packaging_fee_percentage_dtdb, packaging_fee_minimum) VALUES
    ('Pick up',         0,    0,    '$0.00'),
    ('Local delivery',  0.03, 0.02, '$30.00'),
    ('Courier',         0.05, 0.04, '$30.00'),
    ('Freight',         0.08, 0.06, '$30.00');

INSERT INTO customers (name, customer_comment, pst_exempt, shipping_id, credit_terms_id,
                       street, city, province, postal_code, country, discount,
                       adjustment_5_8_plywood_stain, adjustment_5_8_plywood_paint)
SELECT c.name, c.comment, c.pst_exempt,
       (SELECT id FROM shipping_types WHERE name = c.ship),
       (SELECT id FROM credit_terms WHERE name = c.terms),
       c.street, c.city, 'MB', c.postal_code, 'Canada', c.discount,
       c.stain::money, c.paint::money
  FROM (VALUES
    ('Contractor PST', 'Walk-in contractors paying PST; take a deposit.', false,
     'Pick up', 'COD', '41 Mill Road', 'Riverton Falls', 'R0C 2R0', 0.0, '$0.00', '$0.00'),
    ('Birchwood Kitchens Ltd.', 'Prefers drawer fronts packed separately from doors.', false,
     'Local delivery', 'Net 30', '1180 Kettle Avenue', 'Riverton Falls', 'R0C 2R4', 0.05, '$0.25', '$0.40'),
    ('Northgate Renovations', 'Call site foreman before delivery.', false,
     'Courier', 'Net 15', '77 Quarry Lane', 'Ashdown', 'R7A 3K9', 0.03, '$0.00', '$0.00'),
    ('Lakeside Millwork Co-op', 'Resells our work; PST exemption certificate on file.', true,
     'Freight', 'Net 30', '5 Harbour Street', 'Pinehollow', 'R0E 1M6', 0.10, '$0.30', '$0.30'),
    ('Prairie Cabinet Works', NULL, false,
     'Local delivery', 'Prepaid', '902 Elevator Road', 'Riverton Falls', 'R0C 2R1', 0.0, '$0.00', '$0.00'),
    ('Cash Sale', 'Retail walk-in customers.', false,
     'Pick up', 'Prepaid', NULL, NULL, NULL, 0.0, '$0.00', '$0.00')
  ) AS c(name, comment, pst_exempt, ship, terms, street, city, postal_code, discount, stain, paint);

------------------------------------------------------------------------------
-- Wood
------------------------------------------------------------------------------

INSERT INTO wood_types (name) VALUES
    ('Eastern Maple'),
    ('Soft Maple (Paint Grade)'),
    ('Red Oak'),
    ('White Oak Rift Cut'),
    ('Cherry'),
    ('Walnut'),
    ('Hickory'),
    ('MDF'),
    ('Customer Supplied Wood');

-- Default rows: plywood prices per square foot scale with the species.
INSERT INTO wood_costs (wood_types_id, customers_id, multiplier, flat_panel_surcharge,
                        plywood_cost_5_2_mm, plywood_cost_3_16, plywood_cost_1_4, plywood_cost_3_8,
                        plywood_cost_1_2, plywood_cost_5_8, plywood_cost_3_4, plywood_cost_1,
                        plywood_cost_1_1_4)
SELECT w.id, NULL, v.multiplier, v.surcharge::money,
       CASE WHEN v.plywood THEN round(2.10 * v.multiplier, 2)::money END,
       CASE WHEN v.plywood THEN round(2.40 * v.multiplier, 2)::money END,
       CASE WHEN v.plywood THEN round(2.75 * v.multiplier, 2)::money END,
       CASE WHEN v.plywood THEN round(3.40 * v.multiplier, 2)::money END,
       CASE WHEN v.plywood THEN round(4.10 * v.multiplier, 2)::money END,
       CASE WHEN v.plywood THEN round(4.60 * v.multiplier, 2)::money END,
       CASE WHEN v.plywood THEN round(5.25 * v.multiplier, 2)::money END,
       CASE WHEN v.plywood THEN round(7.50 * v.multiplier, 2)::money END,
       CASE WHEN v.plywood THEN round(9.80 * v.multiplier, 2)::money END
  FROM (VALUES
    ('Eastern Maple',            1.00, '$1.50', true),
    ('Soft Maple (Paint Grade)', 0.90, '$1.25', true),
    ('Red Oak',                  1.00, '$1.50', true),
    ('White Oak Rift Cut',       1.45, '$2.25', true),
    ('Cherry',                   1.25, '$1.75', true),
    ('Walnut',                   1.60, '$2.50', true),
    ('Hickory',                  1.10, '$1.50', true),
    ('MDF',                      0.80, '$0.00', true),
    ('Customer Supplied Wood',   0.70, '$0.00', false)
  ) AS v(name, multiplier, surcharge, plywood)
  JOIN wood_types w ON w.name = v.name;

-- A customer with its own red oak price.
INSERT INTO wood_costs (wood_types_id, customers_id, multiplier, flat_panel_surcharge,
                        plywood_cost_5_8, plywood_cost_3_4)
SELECT (SELECT id FROM wood_types WHERE name = 'Red Oak'),
       (SELECT id FROM customers WHERE name = 'Northgate Renovations'),
       0.95, '$1.25', '$4.25', '$4.90';

------------------------------------------------------------------------------
-- Finishes
------------------------------------------------------------------------------

INSERT INTO finish_types (name, colour, fin_type, can_be_adjusted) VALUES
    ('Unfinished GC',      'none',     'none',  false),
    ('Clear Lacquer',      'Natural',  'clear', false),
    ('Honey Stain',        'Honey',    'stain', true),
    ('Espresso Stain',     'Espresso', 'stain', true),
    ('Painted White',      'White',    'paint', true),
    ('Painted Custom',     'Custom',   'paint', true);

INSERT INTO finish_types_costs (finish_types_id, customers_id, cost_per_sq_ft)
SELECT f.id, NULL, v.cost::money
  FROM (VALUES
    ('Unfinished GC',  '$0.00'),
    ('Clear Lacquer',  '$2.25'),
    ('Honey Stain',    '$3.10'),
    ('Espresso Stain', '$3.10'),
    ('Painted White',  '$3.60'),
    ('Painted Custom', '$4.20')
  ) AS v(name, cost)
  JOIN finish_types f ON f.name = v.name;

INSERT INTO finish_types_costs (finish_types_id, customers_id, cost_per_sq_ft)
SELECT (SELECT id FROM finish_types WHERE name = 'Clear Lacquer'),
       (SELECT id FROM customers WHERE name = 'Birchwood Kitchens Ltd.'),
       '$1.95';

INSERT INTO finish_details (name) VALUES
    ('Glaze'),
    ('Distressing'),
    ('Rub-through Edges'),
    ('Hand Rubbed Topcoat');

INSERT INTO finish_details_costs (finish_details_id, customers_id, cost_per_sq_ft)
SELECT f.id, NULL, v.cost::money
  FROM (VALUES
    ('Glaze',               '$1.25'),
    ('Distressing',         '$1.75'),
    ('Rub-through Edges',   '$1.00'),
    ('Hand Rubbed Topcoat', '$1.50')
  ) AS v(name, cost)
  JOIN finish_details f ON f.name = v.name;

INSERT INTO finish_details_costs (finish_details_id, customers_id, cost_per_sq_ft)
SELECT (SELECT id FROM finish_details WHERE name = 'Glaze'),
       (SELECT id FROM customers WHERE name = 'Lakeside Millwork Co-op'),
       '$0.95';

------------------------------------------------------------------------------
-- Shapes, mouldings, profiles
------------------------------------------------------------------------------

-- An arched top rail is cut from a wider blank.
INSERT INTO door_shapes (name, idx, add_to_top_rail_mm, add_to_bottom_rail_mm) VALUES
    ('Square',         1, 0,    0),
    ('Arch',           2, 50.8, 0),
    ('Cathedral Arch', 3, 63.5, 0),
    ('Solid',          4, 0,    0),
    ('Mitred Solid',   5, 0,    0);

INSERT INTO drawer_shapes (name, idx, has_rails, has_stiles, may_be_mdf) VALUES
    ('Flat Panel',       1, true,  true,  true),
    ('Raised Panel',     2, true,  true,  true),
    ('Solid Flat Panel', 3, true,  true,  false),
    ('Solid',            4, false, false, true),
    ('Three Piece',      5, false, true,  false);

-- cost is per square foot of front.
INSERT INTO moulding (name, onlay, cost) VALUES
    ('Applied Bead Onlay', true,  '$4.50'),
    ('Rosette Onlay',      true,  '$6.00'),
    ('Cove Moulding',      false, '$3.25'),
    ('Ogee Moulding',      false, '$3.75');

-- Pictures are added with the administration program.
INSERT INTO profiles (type, name, upcharge_per_sq_ft, restrict_rails_and_stiles,
                      is_flat_panel, is_solid_panel, is_raised_panel, is_mitre_frame, is_deep,
                      is_mini, allow_multiple_panels, requires_mitre_frame, is_grooved) VALUES
    ('frame',   'Shaker',            '$0.00', NULL,          false, false, false, false, false, false, true,  false, false),
    ('frame',   'Slim Shaker',       '$0.75', '{38.1,44.45}', false, false, false, false, false, false, true,  false, false),
    ('frame',   'Ogee Frame',        '$1.50', NULL,          false, false, false, false, false, false, true,  false, false),
    ('frame',   'Bead Frame',        '$1.00', NULL,          false, false, false, false, false, false, true,  false, false),
    ('frame',   'Mitred Frame',      '$2.00', NULL,          false, false, false, true,  false, false, false, false, false),
    ('panel',   'Flat Panel',        '$0.00', NULL,          true,  false, false, false, false, false, true,  false, false),
    ('panel',   'Beadboard',         '$1.25', NULL,          true,  false, false, false, false, false, true,  false, true),
    ('panel',   'Raised Panel',      '$0.00', NULL,          false, false, true,  false, false, false, true,  false, false),
    ('panel',   'Mini Raised Panel', '$0.00', NULL,          false, false, true,  false, false, true,  true,  false, false),
    ('panel',   'Deep Raised Panel', '$1.50', NULL,          false, false, true,  false, true,  false, false, true,  false),
    ('panel',   'Solid',             '$0.00', NULL,          true,  true,  false, false, false, false, false, false, false),
    ('panel',   '3 mm Wood Edge',    '$2.50', NULL,          true,  true,  false, false, false, false, false, false, false),
    ('outside', 'Square Edge',       '$0.00', NULL,          false, false, false, false, false, false, false, false, false),
    ('outside', 'Eased Edge',        '$0.00', NULL,          false, false, false, false, false, false, false, false, false),
    ('outside', 'Ogee Edge',         '$1.25', NULL,          false, false, false, false, false, false, false, false, false),
    ('outside', 'Mitred Bevel',      '$1.00', NULL,          false, false, false, false, false, false, false, true,  false);

-- Low drawer fronts switch to the mini profile.
UPDATE profiles
   SET related_mini_id = (SELECT id FROM profiles WHERE type = 'panel' AND name = 'Mini Raised Panel')
 WHERE type = 'panel' AND name IN ('Raised Panel', 'Deep Raised Panel');

------------------------------------------------------------------------------
-- Miscellaneous catalogue
------------------------------------------------------------------------------

INSERT INTO misc_categories (name) VALUES
    ('Hardware'),
    ('Accessories'),
    ('Services');

INSERT INTO misc_items (misc_categories_id, name, unit_price, unit_text, show_in_comment_box,
                        count_in_schedule, assembly_shifts, custom_shifts)
SELECT c.id, v.name, v.price::money, v.unit, v.in_comment, v.in_schedule, v.assembly, v.custom
  FROM (VALUES
    ('Hardware',    'Soft-close hinge',                  '$6.50',   'each',   true,  true,  0, 0),
    ('Hardware',    'Full-extension drawer slide 21"',   '$24.00',  'pair',   true,  true,  0, 0),
    ('Hardware',    'Bar pull 128 mm',                   '$7.25',   'each',   true,  true,  0, 0),
    ('Accessories', 'Glass insert, clear tempered',      '$38.00',  'each',   true,  true,  0, 0),
    ('Accessories', 'Lazy susan 28"',                    '$85.00',  'each',   true,  true,  1, 0),
    ('Accessories', 'Crown moulding, 8 ft',              '$42.00',  'length', true,  true,  0, 1),
    ('Services',    'Hardware installation',             '$65.00',  'hour',   true,  true,  1, 0),
    ('Services',    'Colour match sample',               '$45.00',  'each',   true,  false, 0, 1),
    ('Services',    'Rush order surcharge',              '$150.00', '',       false, false, 0, 0)
  ) AS v(category, name, price, unit, in_comment, in_schedule, assembly, custom)
  JOIN misc_categories c ON c.name = v.category;

------------------------------------------------------------------------------
-- Named costs and values (see the list at the top)
------------------------------------------------------------------------------

INSERT INTO named_costs (name, cost) VALUES
    ('door or drawer: square, solid flat or raised (per sq ft)', '$14.50'),
    ('door or drawer: arched, solid flat or raised (per sq ft)', '$19.75'),
    ('door or drawer: square, flat panel (per sq ft)',           '$12.75'),
    ('door or drawer: arched, flat panel (per sq ft)',           '$17.50'),
    ('door or drawer: square, glass frame (per sq ft)',          '$13.25'),
    ('door or drawer: arched, glass frame (per sq ft)',          '$18.25'),
    ('door or drawer: square, solid (per sq ft)',                '$11.50'),
    ('door or drawer: mitred frame (per sq ft)',                 '$3.50'),
    ('raised MDF adjustment (per sq ft)',                        '$1.25'),
    ('mullions, 2-6 panes per door',                             '$35.00'),
    ('mullions, 8 panes per door',                               '$48.00'),
    ('mullions, 9 panes or more per door',                       '$62.00'),
    ('rails and stiles below 2 3/16"',                           '$1.00'),
    ('rails and stiles above 2 3/16"',                           '$1.50'),
    ('rails and stiles above 3"',                                '$2.50'),
    ('extra mid rails and mid stiles (each)',                    '$6.00'),
    ('butcher block base cost per inch',                         '$18.00'),
    ('shop labour',                                              '$65.00'),
    ('edge tape per foot',                                       '$0.85'),
    ('edge tape minimum',                                        '$25.00');

INSERT INTO numbers (name, value) VALUES
    ('retail sale multiplier',                                1.35),
    -- a panel is added for every 24 inches of width and 42 inches of height
    ('door width add panel (mm)',                             609.6),
    ('door height add panel (mm)',                            1066.8),
    ('flat panel minimum exposed panel size (mm)',            38.1),
    ('raised panel minimum exposed door panel size (mm)',     101.6),
    ('raised panel minimum exposed drawer panel size (mm)',   76.2),
    ('mini profile minimum exposed panel size (mm)',          50.8),
    ('minimum rail and stile width (mm)',                     38.1),
    ('shifts breakout and glue',                              1),
    ('shifts machine panels',                                 1),
    ('shifts assembly',                                       2),
    ('shifts wide belt sand',                                 1),
    ('shifts hand sand',                                      1),
    ('shifts custom',                                         0),
    ('shifts in shipping area',                               1),
    ('shifts ready to ship',                                  1),
    ('shifts assembly (mitre frames)',                        1),
    ('shifts custom (mouldings)',                             1),
    ('shifts custom (3 mm edges)',                            1),
    ('shifts custom (mullions)',                              1),
    ('shifts custom (edge taping)',                           1),
    ('shifts custom (butcher blocks)',                        2),
    ('shifts custom (butcher block build-downs)',             1),
    ('shifts custom (dovetail drawer boxes)',                 1),
    ('shifts custom (distressing)',                           1),
    ('shifts spray',                                          2);

------------------------------------------------------------------------------
-- Price lists by customer
------------------------------------------------------------------------------

INSERT INTO minimum_square_footage (customers_id, door_msf, drawer_msf, plywood_msf, bblock_msf, solid_msf)
VALUES (NULL, 1.0, 0.5, 1.0, 2.0, 0.5);

INSERT INTO minimum_square_footage (customers_id, door_msf, drawer_msf)
SELECT id, 0.75, 0.4 FROM customers WHERE name = 'Birchwood Kitchens Ltd.';

-- Box of the minimum size: 3 inches high, 10 deep, 10 wide.
INSERT INTO dtdb_prices (customers_id, minimum_height_mm, minimum_width_mm, minimum_depth_mm, build_cost,
                         base_cost_per_inch_over_minimum, cost_increase_per_inch_over_minimum,
                         cost_increase_per_inch_of_height, adjustment_when_unfinished)
VALUES (NULL, 76.2, 254, 254, '$22.00', '$1.10', '$0.12', '$2.25', '-$4.50');

INSERT INTO dtdb_prices (customers_id, minimum_height_mm, minimum_width_mm, minimum_depth_mm, build_cost,
                         base_cost_per_inch_over_minimum, cost_increase_per_inch_over_minimum,
                         cost_increase_per_inch_of_height, adjustment_when_unfinished)
SELECT id, 76.2, 254, 254, '$20.50', '$1.00', '$0.10', '$2.00', '-$4.50'
  FROM customers WHERE name = 'Birchwood Kitchens Ltd.';

------------------------------------------------------------------------------
-- Shop floor: shifts, closed days, stations, employees, schedule reports
------------------------------------------------------------------------------

-- Two half-day shifts are planned with; the half unit is overtime and not.
INSERT INTO shifts (description, units_of_work, start_time, end_time) VALUES
    ('Morning',           1.0, '07:00', '11:30'),
    ('Afternoon',         1.0, '12:00', '16:30'),
    ('Saturday overtime', 0.5, '08:00', '12:00');

INSERT INTO schedule_days (day_off, description) VALUES
    ('2026-01-01', 'New Year''s Day'),
    ('2026-02-16', 'Louis Riel Day'),
    ('2026-04-03', 'Good Friday'),
    ('2026-05-18', 'Victoria Day'),
    ('2026-07-01', 'Canada Day'),
    ('2026-08-03', 'Civic Holiday'),
    ('2026-09-07', 'Labour Day'),
    ('2026-09-30', 'National Day for Truth and Reconciliation'),
    ('2026-10-12', 'Thanksgiving'),
    ('2026-11-11', 'Remembrance Day'),
    ('2026-12-25', 'Christmas Day'),
    ('2026-12-28', 'Boxing Day (observed)'),
    ('2027-01-01', 'New Year''s Day'),
    ('2027-02-15', 'Louis Riel Day'),
    ('2027-03-26', 'Good Friday'),
    ('2027-05-24', 'Victoria Day'),
    ('2027-07-01', 'Canada Day'),
    ('2027-08-02', 'Civic Holiday'),
    ('2027-09-06', 'Labour Day'),
    ('2027-09-30', 'National Day for Truth and Reconciliation'),
    ('2027-10-11', 'Thanksgiving'),
    ('2027-11-11', 'Remembrance Day'),
    ('2027-12-27', 'Christmas Day (observed)'),
    ('2027-12-28', 'Boxing Day (observed)');

-- A scan at a station moves the order to the station's status.
INSERT INTO stations (name, status) VALUES
    ('breakout',         'breakout and glue'),
    ('machine',          'machine panels'),
    ('assembly',         'assembly'),
    ('widebelt',         'wide belt sand'),
    ('handsand',         'hand sand'),
    ('custom',           'custom'),
    ('spray',            'spray'),
    ('in shipping area', 'in shipping area'),
    ('ready to ship',    'ready to ship');

INSERT INTO employees (first_name, last_name) VALUES
    ('Mira',   'Halvorsen'),
    ('Tomas',  'Reiner'),
    ('Ada',    'Okafor'),
    ('Lukas',  'Brandt'),
    ('Priya',  'Natarajan'),
    ('Jonah',  'Whitlock');

-- Column names are headers of the production schedule window, optionally
-- followed by ":" and a width.
INSERT INTO production_schedules (name, basename, column_primary, column_is_empty, column_names) VALUES
    ('Shop floor', 'shop_floor', 'Released', NULL,
     ARRAY['K.V.', 'Customer:20', 'P.O.:14', 'Quantity:24', 'Wood', 'Frame:14', 'Panel:14',
           'Finish', 'Status', 'Last scanned', 'Ship date', 'Late']),
    ('Spray booth', 'spray', 'Spray', NULL,
     ARRAY['K.V.', 'Customer:20', 'Qty', 'Do', 'Dw', 'Finish details:30', 'Spray', 'Ship date', 'Late']),
    ('Shipping', 'shipping', 'Ready to ship', NULL,
     ARRAY['K.V.', 'Customer:20', 'Ship via', 'Ship to:24', 'Qty', 'DT', 'BB', 'Do', 'Dw', 'So', 'Pl', 'Mi',
           'Ship together', 'Ship date', 'Comments:40']);

------------------------------------------------------------------------------
-- Printed pages: the snippets the page writers put around their own markup
------------------------------------------------------------------------------

INSERT INTO html_text (name, content) VALUES
('start of html', $html$<!DOCTYPE html>
<html lang="en">$html$),
('start of head', $html$<head>
<meta charset="utf-8">$html$),
('css style', $html$<style>
  @page { size: letter; margin: 12mm; }
  body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #000; margin: 0; }
  table { border-collapse: collapse; }
  #section_1 { margin-bottom: 0.6em; }
  #section_1 td { padding: 1px 8px 1px 0; vertical-align: top; }
  #section_2, #section_3, #section_4 { margin-bottom: 0.8em; overflow: hidden; }
  #section_5 { clear: both; margin-top: 1.5em; padding-top: 0.3em; border-top: 1px solid #999; font-size: 8pt; }
  #barcode { float: right; margin: 0 0 0.5em 1em; }
  #barcode img { height: 36px; }
  #last_line { text-align: center; color: #666; margin-top: 0.5em; }
  .center { text-align: center; }
  .label { font-size: 8pt; color: #555; text-transform: uppercase; margin-right: 0.4em; }
  .mono { font-family: "DejaVu Sans Mono", "Courier New", monospace; }
  .monopre { font-family: "DejaVu Sans Mono", "Courier New", monospace; white-space: pre; }
  .order_id { font-size: 20pt; font-weight: bold; text-align: right; vertical-align: middle; padding-left: 1em; }
  .red { color: #c00000; }
  .big_and_bold { font-size: 16pt; font-weight: bold; }
  .underline { text-decoration: underline; font-weight: bold; margin-top: 0.8em; }
  .left_block { float: left; width: 48%; }
  .right_block { float: right; width: 48%; text-align: right; }
  .sold_and_ship_to { clear: both; overflow: hidden; margin: 1em 0; }
  .doors, .drawers, .plywood, .bblock, .dtdb, .box, .solid { margin-bottom: 0.8em; }
  .dgroup { margin-left: 1em; }
  .with_attributes { margin-left: 2em; font-style: italic; }
  .rails_and_stiles { font-size: 9pt; margin-left: 1em; }
  .shipwith { margin-top: 0.5em; font-weight: bold; }
  .hbox { display: flex; gap: 1em; align-items: flex-start; }
  .hb_left { flex: 0 0 auto; }
  .hb_right { flex: 1 1 auto; }
  .comment { white-space: pre-wrap; }
  .frameprofile { font-weight: bold; }
  .invoicetable { width: 100%; }
  .invoicetable th, .invoicetable td { border-bottom: 1px solid #ccc; padding: 2px 4px; }
  .number { text-align: right; }
  .darkrow { background: #e4e4e4; }
  .oddrow { background: #ffffff; }
  .evenrow { background: #f2f2f2; }
  .spacerrow td { height: 0.6em; border: none; }
  .double { border-bottom: 3px double #000; }
  .postinvoice { margin-top: 1em; font-size: 9pt; }
  .frame_cutlist_totals { font-weight: bold; }
</style>$html$),
('end of head', $html$</head>$html$),
('start of body', $html$<body>$html$),
('page footer', $html$<div>Riverbend Custom Woodwork &middot; 41 Mill Road, Riverton Falls MB R0C 2R0 &middot; (204) 555-0147</div>$html$),
('end of body', $html$</body>$html$),
('end of html', $html$</html>$html$),
('confirmation copy message', $html$<p class="red"><b>Confirmation copy.</b> Please check every size, quantity and detail, then sign and return this page.
Production starts once we have your signed confirmation.</p>
<p>Signature: ______________________ &nbsp; Date: ____________</p>$html$),
('kelvane signoff', $html$<p>Inspected by: ____________ &nbsp; Packed by: ____________<br/>$html$),
('bottom left logo url', $html$data:image/svg+xml;base64,PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHdpZHRoPSIxNjAiIGhlaWdodD0iNDQiIHZpZXdCb3g9IjAgMCAxNjAgNDQiPjxyZWN0IHdpZHRoPSIxNjAiIGhlaWdodD0iNDQiIHJ4PSI2IiBmaWxsPSIjNmI0ZjJhIi8+PHBhdGggZD0iTTEwIDM0IEwyNiAxMCBMNDIgMzQgWiIgZmlsbD0iI2U5ZDhiNCIvPjx0ZXh0IHg9Ijk4IiB5PSIyOCIgZm9udC1mYW1pbHk9IkRlamFWdSBTYW5zLCBzYW5zLXNlcmlmIiBmb250LXNpemU9IjE1IiBmaWxsPSIjZmZmZmZmIiB0ZXh0LWFuY2hvcj0ibWlkZGxlIj5SaXZlcmJlbmQ8L3RleHQ+PC9zdmc+$html$),
('bottom left line 1', $html$Riverbend Custom Woodwork$html$),
('bottom left line 2', $html$41 Mill Road, Riverton Falls MB R0C 2R0 &middot; (204) 555-0147$html$),
('bottom frame cut list', $html$<p>Check every rail and stile against this list before glue-up; report shortages to the office.</p>$html$),
('bottom panel cut list', $html$<p>Panel sizes include the expansion gap. Cut solid panels with the grain running the length.</p>$html$),
('invoice left block', $html$<b>Riverbend Custom Woodwork</b><br/>
41 Mill Road<br/>
Riverton Falls MB R0C 2R0<br/>
(204) 555-0147<br/>
GST 81234 5678 RT0001$html$),
('production schedule style', $html$<style>
  @page { size: letter landscape; margin: 8mm; }
  body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 8pt; }
  table { border-collapse: collapse; width: 100%; }
  th, td { border: 1px solid #999; padding: 1px 3px; text-align: left; }
  th { background: #e4e4e4; }
  h1 { font-size: 12pt; margin: 0 0 4px 0; }
</style>$html$);

------------------------------------------------------------------------------
-- Single rows: the defaults of a new order and the CRM link
------------------------------------------------------------------------------

INSERT INTO default_values (name, customers_id, wood_types_id, finish_types_id, finish_details_id,
                            frame_profiles_id, panel_profiles_id, outside_profiles_id, misc_items_id,
                            gst, hst, pst, gst_number, hst_number, pst_number)
SELECT '',
       (SELECT id FROM customers WHERE name = 'Cash Sale'),
       (SELECT id FROM wood_types WHERE name = 'Eastern Maple'),
       (SELECT id FROM finish_types WHERE name = 'Unfinished GC'),
       NULL,
       (SELECT id FROM profiles WHERE type = 'frame' AND name = 'Shaker'),
       (SELECT id FROM profiles WHERE type = 'panel' AND name = 'Flat Panel'),
       (SELECT id FROM profiles WHERE type = 'outside' AND name = 'Square Edge'),
       (SELECT id FROM misc_items WHERE name = 'Soft-close hinge'),
       5, 0, 7,
       '81234 5678 RT0001', '', 'PST 1234-567';

-- Off until the shop enters its account address.
INSERT INTO highrisehq (enabled, publish_order_creation, publish_invoice_generation, publish_state_changes,
                        publish_release_date, publish_est_shipping_date, max_requests_per_second, base_url)
VALUES (false, false, false, false, false, false, 25, '');
